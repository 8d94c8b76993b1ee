#pragma once
// Dressing that gives its object the run's diffuse material with one of the run's five chosen
// texture offsets (each changer number its own offset), or a random material of its own list.
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Schema.h"
#include "run/RunDressing.h"

namespace vr {

// The five numbered changers differ only in which chosen offset they apply.
template <class Derived, Vec2 RunDressing::*Offset>
class ChangeMat : public BehaviourOf<Derived> {
public:
    ObjectRef target;
    void whenCreated() override;
};

#define VR_DECLARE_CHANGE_MAT(Name, Vector)                     \
    class Name : public ChangeMat<Name, &RunDressing::Vector> { \
    public:                                                     \
        static constexpr const char* kTypeName = #Name;         \
        static const BehaviourType* registeredType;             \
    };

}  // namespace vr

#include "run/PlayerScriptPlatformer.h"

namespace vr {

VR_DECLARE_CHANGE_MAT(ChangeOneMat, ChosenVectorOne)
VR_DECLARE_CHANGE_MAT(ChangeTwoMat, ChosenVectorTwo)
VR_DECLARE_CHANGE_MAT(ChangeThreeMat, ChosenVectorThree)
VR_DECLARE_CHANGE_MAT(ChangeFourMat, ChosenVectorFour)
VR_DECLARE_CHANGE_MAT(ChangeFiveMat, ChosenVectorFive)
#undef VR_DECLARE_CHANGE_MAT

class ChangeRandomMat : public BehaviourOf<ChangeRandomMat> {
public:
    static constexpr const char* kTypeName = "ChangeRandomMat";
    static const BehaviourType* registeredType;
    std::vector<MaterialRef> Materials;
    void whenCreated() override;
};

}  // namespace vr
