/*
 * Declares behaviour types that carry a type name and a registration but override no callback, so
 * an object holding one moves and reacts just as it would without it.
 */
#pragma once
// Members of the moving-obstacle family that content may carry but that do nothing.
#include <vector>

#include "platform/scene/ObjectRef.h"
#include "platform/scene/Schema.h"

namespace vr {

class MoveFoward : public BehaviourOf<MoveFoward> {
public:
    static constexpr const char* kTypeName = "MoveFoward";
    static const BehaviourType* registeredType;
};

class ObstacleVelocity : public BehaviourOf<ObstacleVelocity> {
public:
    static constexpr const char* kTypeName = "ObstacleVelocity";
    static const BehaviourType* registeredType;

    // Registered as a field in the .cpp, so it stays declared for content that sets it.
    std::vector<ObjectRef> ObjectsVelo;  // not read
};

class CameraScript : public BehaviourOf<CameraScript> {
public:
    static constexpr const char* kTypeName = "CameraScript";
    static const BehaviourType* registeredType;
};

class LoadNewScene : public BehaviourOf<LoadNewScene> {
public:
    static constexpr const char* kTypeName = "LoadNewScene";
    static const BehaviourType* registeredType;
};

}  // namespace vr
