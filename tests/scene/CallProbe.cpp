/*
 * Registers the probe's fields, its two counters as internal, and the three operations that tests
 * reach by name, as in schedule("Ping", 0.5f).
 */
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {

VR_BEHAVIOUR(CallProbe, s) {
    s.field("label", &CallProbe::label);
    s.field("count", &CallProbe::count);
    s.field("target", &CallProbe::target);
    s.internal("ticks", &CallProbe::ticks);
    s.internal("pings", &CallProbe::pings);
    s.op("Ping", &CallProbe::Ping);
    s.op("Pong", &CallProbe::Pong);
    s.op("Pang", &CallProbe::Pang);
}

}  // namespace vr::testing_support
