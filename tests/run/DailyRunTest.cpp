#include "run/DailyRun.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/store/RunStore.h"

namespace vr {
namespace {

TEST(DailyRun, TheSeedIsAFixedHashOfTheDate) {
    // Pinned: every device and the browser draw this seed on that day.
    EXPECT_EQ(dailySeed("2027-01-03"), 16555416574651853646ull);
    EXPECT_EQ(dailySeed("2027-01-03"), dailySeed(std::string("2027-01-03")));
    std::set<uint64_t> seeds;
    for (const char* date : {"2027-01-03", "2027-01-04", "2027-02-03", "2028-01-03", "2027-01-30"})
        seeds.insert(dailySeed(date));
    EXPECT_EQ(seeds.size(), 5u) << "different dates give different seeds";
}

TEST(DailyRun, TheDateIsTheUtcDayOfTheInjectedClock) {
    struct Case {
        std::time_t when;
        const char* date;
    };
    const Case cases[] = {
        {0, "1970-01-01"},
        {1798934399, "2027-01-02"},  // the last second before midnight UTC
        {1798934400, "2027-01-03"},
        {1709164800, "2024-02-29"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utcDate(c.when), c.date) << c.when;
        EXPECT_EQ(todayUtc([&] { return c.when; }), c.date);
        // The store counts the same days.
        EXPECT_EQ(dayNumber(c.date), int64_t(c.when / 86400)) << c.date;
    }
    EXPECT_EQ(todayUtc().size(), 10u);
}

}  // namespace
}  // namespace vr
