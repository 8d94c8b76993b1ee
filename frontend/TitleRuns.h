#pragma once
// The title's handlers for kept runs, beside LoadPlayerScene's: DAILY RUN starts the day's run
// on the day's seed (with the title-scene advert, as START does), WATCH plays the best kept run
// back. At creation it hides WATCH while there is no run to watch, or no runtime that keeps
// runs.
#include "platform/scene/Schema.h"
#include "run/DailyRun.h"

namespace vr {

class TitleRuns : public BehaviourOf<TitleRuns> {
public:
    static constexpr const char* kTypeName = "TitleRuns";
    static const BehaviourType* registeredType;

    ObjectRef BigAd;        // carries the title scene's advert holder, BigAdTwo
    ObjectRef WatchButton;  // may be left empty

    // The system clock by default; tests set the day.
    WallClock wallClock;

    void whenCreated() override;

    void DailyRun();
    void Watch();
};

}  // namespace vr
