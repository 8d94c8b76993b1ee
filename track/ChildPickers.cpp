/*
 * Each behaviour makes a single choice in whenCreated and switches that child on, leaving the
 * siblings alone. ChooseChild reads its index from the player's run record, so the record must
 * hold ChosenFruit by then; the others draw from random().
 */
#include "track/ChildPickers.h"

#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

VR_BEHAVIOUR(ChooseChild, s) {
    s.internal("target", &ChooseChild::target);
}
VR_BEHAVIOUR(ChooseClimate, s) {}
VR_BEHAVIOUR(ChooseFloor, s) {
    s.field("FloorNumber", &ChooseFloor::FloorNumber).field("PlaneFloor", &ChooseFloor::PlaneFloor);
}
VR_BEHAVIOUR(SingleFood, s) {}
VR_BEHAVIOUR(SinglePoint, s) {}

void ChooseChild::whenCreated() {
    target = findWithTag("Player");
    object().child(target->get<PlayerScriptPlatformer>().dressing.ChosenFruit).setActive(true);
}

void ChooseClimate::whenCreated() {
    object().child(random().range(0, 5)).setActive(true);
}

void ChooseFloor::whenCreated() {
    // The upper bound is exclusive: with FloorNumber 2 the draw gives child 0 or 1, so child 2
    // appears only through PlaneFloor.
    const int floor = PlaneFloor ? 2 : random().range(0, FloorNumber);
    object().child(floor).setActive(true);
}

void SingleFood::whenCreated() {
    object().child(random().range(0, 9)).setActive(true);
}

void SinglePoint::whenCreated() {
    object().child(random().range(0, 15)).setActive(true);
}

}  // namespace vr
