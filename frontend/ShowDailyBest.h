#pragma once
// The title's daily line: today's best daily result and the best of the last days the run
// store keeps (level, obstacles destroyed, distance), on the text display of its own object.
// Empty while no daily run of those days is kept, or when the runtime keeps no runs.
#include <optional>
#include <string>

#include "platform/scene/Schema.h"
#include "run/DailyRun.h"

namespace vr {

class RunStore;
struct KeptRun;

class ShowDailyBest : public BehaviourOf<ShowDailyBest> {
public:
    static constexpr const char* kTypeName = "ShowDailyBest";
    static const BehaviourType* registeredType;

    // The system clock by default; tests set the day before the first frame.
    WallClock wallClock;

    void whenCreated() override;
    void beforeFirstTick() override;

    // The lines for `today` from `runs`.
    static std::string text(const RunStore& runs, const std::string& today);
};

}  // namespace vr
