/*
 * Turns a clock reading into a UTC date text, and folds such a text's bytes into a seed.
 */
#include "run/DailyRun.h"

#include <cstdio>

namespace vr {

std::string utcDate(std::time_t when) {
    std::tm utc{};
    if (!gmtime_r(&when, &utc)) return "1970-01-01";
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", (utc.tm_year + 1900) % 10000, utc.tm_mon + 1,
                  utc.tm_mday);
    return text;
}

std::string todayUtc(const WallClock& clock) {
    return utcDate(clock ? clock() : std::time(nullptr));
}

uint64_t dailySeed(std::string_view date) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : date) {
        // The cast to uint8_t keeps bytes above 127 from sign-extending where char is signed.
        hash ^= uint64_t(uint8_t(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace vr
