/*
 * Moves the run's life, power and obstacle counts, with every result held at the ends of the int
 * range.
 */
#include "run/RunScore.h"

#include "run/Saturating.h"

namespace vr {

namespace {
constexpr int kObstacleTargetPerLevel = 10;
constexpr int kPowerPerHit = 30;
}  // namespace

void RunScore::hurt(int damage) {
    // With 7 obstacles destroyed, damage 10 takes life from 100 to 83. Zero is no floor here.
    PlayerLife = saturatingSub(saturatingSub(PlayerLife, damage), PlayerLevel);
}

void RunScore::hit() {
    PlayerLevel = saturatingAdd(PlayerLevel, 1);
    Points = saturatingAdd(Points, kPowerPerHit);
}

void RunScore::heal(int life) {
    PlayerLife = saturatingAdd(PlayerLife, life);
}

void RunScore::gainPoints(int points) {
    Points = saturatingAdd(Points, points);
}

void RunScore::spendPoints(int points) {
    Points = saturatingSub(Points, points);
}

void RunScore::aimFor(int level) {
    PlayerLevelTarget = saturatingMul(level, kObstacleTargetPerLevel);
}

}  // namespace vr
