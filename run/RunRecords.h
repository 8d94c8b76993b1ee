#pragma once
// The player's records across runs: the best level reached, the obstacles destroyed in all and
// the runs played (run/Progress.h keeps them in the progress store). It never touches the level
// or the chosen character; it only sets values, and the run's own flush at the end of each level
// keeps them with the level.
//
// The behaviour sits on an object of the run scene and watches the run record of the player
// (tagged "Player") on its frame ticks: every obstacle the run destroys adds to the total as
// it happens; when an outcome has scheduled its scene change, the run counts as played and the
// level it reached (the next one at a win) may become the best. A win that sets a new best
// shows `NewBest` with the level in its caption.
#include "platform/scene/Schema.h"

namespace vr {

class RunRecords : public BehaviourOf<RunRecords> {
public:
    static constexpr const char* kTypeName = "RunRecords";
    static const BehaviourType* registeredType;

    // A screen image, inactive as authored, shown at a win that beats the best level; its
    // caption gets the level. May be left empty.
    ObjectRef NewBest;

    void beforeFirstTick() override;
    void frameTick() override;

private:
    ObjectRef player;
    int counted = 0;      // the run's obstacles already added to the total
    bool played = false;  // the run has been counted
    bool won = false;     // the win's level has been weighed against the best
};

}  // namespace vr
