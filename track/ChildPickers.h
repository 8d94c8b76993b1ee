#pragma once
// Dressing that switches on one child of its own object when the object is created. The
// templates keep every candidate child switched off.
#include "platform/scene/Schema.h"

namespace vr {

// Shows child number ChosenFruit of the run record: one fruit kind for the whole run.
class ChooseChild : public BehaviourOf<ChooseChild> {
public:
    static constexpr const char* kTypeName = "ChooseChild";
    static const BehaviourType* registeredType;
    ObjectRef target;
    void whenCreated() override;
};

// Shows one of five climate children.
class ChooseClimate : public BehaviourOf<ChooseClimate> {
public:
    static constexpr const char* kTypeName = "ChooseClimate";
    static const BehaviourType* registeredType;
    void whenCreated() override;
};

// Shows one of FloorNumber floor children, or always child 2 with PlaneFloor.
class ChooseFloor : public BehaviourOf<ChooseFloor> {
public:
    static constexpr const char* kTypeName = "ChooseFloor";
    static const BehaviourType* registeredType;
    int FloorNumber = 2;
    bool PlaneFloor = false;
    void whenCreated() override;
};

// Shows one of nine food children.
class SingleFood : public BehaviourOf<SingleFood> {
public:
    static constexpr const char* kTypeName = "SingleFood";
    static const BehaviourType* registeredType;
    void whenCreated() override;
};

// Shows one of fifteen point children.
class SinglePoint : public BehaviourOf<SinglePoint> {
public:
    static constexpr const char* kTypeName = "SinglePoint";
    static const BehaviourType* registeredType;
    void whenCreated() override;
};

}  // namespace vr
