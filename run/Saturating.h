#pragma once
// The run's counters (life, power, level, the level target) meet numbers that content and the
// progress store supply. Sums and products of such numbers stop at the ends of the 32-bit range
// instead of wrapping, so any stored or authored value gives a defined, sensible run.
#include <cstdint>
#include <limits>

namespace vr {

constexpr int clampToInt(std::int64_t value) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    return int(value < lo ? lo : value > hi ? hi : value);
}

constexpr int saturatingAdd(int a, int b) {
    return clampToInt(std::int64_t(a) + b);
}

constexpr int saturatingSub(int a, int b) {
    return clampToInt(std::int64_t(a) - b);
}

constexpr int saturatingMul(int a, int b) {
    return clampToInt(std::int64_t(a) * b);
}

}  // namespace vr
