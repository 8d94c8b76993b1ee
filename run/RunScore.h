#pragma once
// The run's counters: life, power, the obstacles destroyed this level and how many the level
// asks for. Every change goes through these calls, so each one saturates the same way.
namespace vr {

struct RunScore {
    int PlayerLevel = 0;
    int PlayerLevelTarget = 10;  // replaced at set-up
    int PlayerLife = 100;
    int PointsTarget = 10;
    int Points = 0;

    // An obstacle reaches the runner: its damage, and one more for each obstacle destroyed.
    void hurt(int damage);
    // A projectile destroyed an obstacle: the level counts it and pays power for it.
    void hit();
    void heal(int life);
    void gainPoints(int points);
    void spendPoints(int points);
    // The level's target for a run that starts at `level`.
    void aimFor(int level);
    bool reachedTarget() const { return PlayerLevel >= PlayerLevelTarget; }
};

}  // namespace vr
