#pragma once
// The daily run: every device plays the same track on the same day. Its seed is a fixed hash of
// the date in UTC ("YYYY-MM-DD"), the same in every build and in the browser, so it never goes
// through std::hash or anything else a library may choose differently.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace vr {

// The system clock as the daily run reads it; tests hand in their own.
using WallClock = std::function<std::time_t()>;

// The UTC date of `when` as "YYYY-MM-DD".
std::string utcDate(std::time_t when);
// Today's UTC date by `clock` (the system clock when empty).
std::string todayUtc(const WallClock& clock = nullptr);
// The daily run's seed for `date`: 64-bit FNV-1a over the date's bytes.
uint64_t dailySeed(std::string_view date);

}  // namespace vr
