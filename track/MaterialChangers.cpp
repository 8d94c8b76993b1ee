/*
 * Sets an object's material once, at its creation. The numbered changers share one template body
 * that reads material and offset from the player's run record, which must be filled in by then;
 * ChangeRandomMat needs no record and draws from its own list.
 */
#include "track/MaterialChangers.h"

#include "platform/content/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

namespace vr {

template <class Derived, Vec2 RunDressing::*Offset>
void ChangeMat<Derived, Offset>::whenCreated() {
    // The base class depends on Derived, so inherited names such as findWithTag are found only
    // through this->.
    target = this->findWithTag("Player");
    PlayerScriptPlatformer& run = target->template get<PlayerScriptPlatformer>();
    MeshRenderer& renderer = this->object().template get<MeshRenderer>();
    if (!run.dressing.ChosenDiffuseMat) failContent("the run record's ChosenDiffuseMat is not set");
    // The shared material has to be assigned first, because ownMaterial() copies whatever the
    // renderer holds at that moment.
    renderer.setSharedMaterial(run.dressing.ChosenDiffuseMat);
    // Reading the material now gives this object its own copy; the shared one keeps its offset.
    renderer.ownMaterial().setTextureOffset(Material::kMainTex, run.dressing.*Offset);
}

// The body of whenCreated is in this file and not in the header, so each changer is instantiated
// here; a further one needs its own line.
template class ChangeMat<ChangeOneMat, &RunDressing::ChosenVectorOne>;
template class ChangeMat<ChangeTwoMat, &RunDressing::ChosenVectorTwo>;
template class ChangeMat<ChangeThreeMat, &RunDressing::ChosenVectorThree>;
template class ChangeMat<ChangeFourMat, &RunDressing::ChosenVectorFour>;
template class ChangeMat<ChangeFiveMat, &RunDressing::ChosenVectorFive>;
VR_BEHAVIOUR(ChangeOneMat, s) {
    s.internal("target", &ChangeOneMat::target);
}
VR_BEHAVIOUR(ChangeTwoMat, s) {
    s.internal("target", &ChangeTwoMat::target);
}
VR_BEHAVIOUR(ChangeThreeMat, s) {
    s.internal("target", &ChangeThreeMat::target);
}
VR_BEHAVIOUR(ChangeFourMat, s) {
    s.internal("target", &ChangeFourMat::target);
}
VR_BEHAVIOUR(ChangeFiveMat, s) {
    s.internal("target", &ChangeFiveMat::target);
}

VR_BEHAVIOUR(ChangeRandomMat, s) {
    s.field("Materials", &ChangeRandomMat::Materials);
}

void ChangeRandomMat::whenCreated() {
    MeshRenderer& renderer = object().get<MeshRenderer>();
    // The entry stays shared: objects that draw the same one use the same material, with no copy
    // and no offset of their own.
    renderer.setSharedMaterial(
        at(Materials, random().range(0, int(Materials.size())), "Materials"));
}

}  // namespace vr
