#pragma once
// The title scene's control handlers: start a run (with the title-scene advert), the day's run,
// watch the best kept run, rate the game, see the maker's other games. Only the controls call
// them; it does nothing on its own but hide WATCH while there is no run to watch.
#include "platform/scene/Schema.h"
#include "run/DailyRun.h"

namespace vr {

class LoadPlayerScene : public BehaviourOf<LoadPlayerScene> {
public:
    static constexpr const char* kTypeName = "LoadPlayerScene";
    static const BehaviourType* registeredType;

    ObjectRef SceneLoader;  // carries the scene loader
    ObjectRef BigAd;        // carries the title scene's advert holder, BigAdTwo
    ObjectRef WatchButton;  // shown only while a kept run can be watched; may be left empty

    // The system clock by default; tests set the day.
    WallClock wallClock;

    void whenCreated() override;

    void FirstLevel();
    void DailyRun();
    void Watch();
    void LeaveAReview();
    void MoreGames();

private:
    // The address is project configuration (project.json "urls"), never built from input.
    void openPage(const char* key);
};

}  // namespace vr
