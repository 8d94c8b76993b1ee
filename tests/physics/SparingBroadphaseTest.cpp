// The broadphase that leaves out its look for pairs while none can form plays a course exactly as
// Bullet's own does: the same trigger reports on the same frames, and every body and the runner
// at the same places, to the bit.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {
namespace {

// A short stretch of the run, built the same way in its own runtime: a floor of level tiles, a
// crate, a pickup spinning in place, a runner running and falling onto the tiles, volleys
// thrown at it, and for a while a ball with a solid shape rolling about (pairs can form only
// while it is there).
class Course : public PhysicsTest {
public:
    explicit Course(bool sparing) {
        world().setSparingPairLooks(sparing);
        for (int i = 0; i < 8; ++i)
            start(box("Tile" + std::to_string(i), {0, -0.5f, 4.0f * i}, {6, 1, 4}));
        start(box("Crate", {0.5f, 0.5f, 14}, {1, 1, 1}));
        SceneObject& gem = box("Gem", {0.6f, 1.2f, 9}, {0.6f, 0.6f, 0.2f}, true);
        listen(gem).onTick = [](TriggerProbe& p) { p.object().rotate({0, 7, 0}); };
        start(gem);
        runner = &mover({0, 0.6f, 0});
        listen(runner->object()).onTick = [this](TriggerProbe&) { run(); };
        start(runner->object());
    }
    void TestBody() override {}

    // One frame, with what happens on it.
    void frame(int i) {
        if (i % 15 == 0 && i < 180) throwVolley(i);
        if (i == 60) dropBall();
        if (i == 130) rolling->object().destroy();
        frames(1);
        if (i == 130) rolling = nullptr;
        if (rolling) lowest = std::min(lowest, rolling->object().position().y);
    }
    // How low the ball with a solid shape came while it was there.
    float lowest = INFINITY;

    struct Snapshot {
        Lines log;
        std::vector<Vec3> places;
    };
    Snapshot snapshot() {
        Snapshot s{log, {runner->object().position()}};
        for (SceneObject* o : thrown) s.places.push_back(o->position());
        if (rolling) s.places.push_back(rolling->object().position());
        return s;
    }

private:
    void run() {
        if (runner->isGrounded() && fall < 0) fall = 0;
        runner->move({0.01f, 0, 0.12f});
        fall -= 0.2f;
        runner->move({0, fall * 0.02f, 0});
    }
    void throwVolley(int i) {
        const Vec3 ahead = runner->object().position() + Vec3(0.1f * (i % 4), 1.4f, 5);
        PhysicsBody& b = ball("Volley" + std::to_string(i), ahead, 0.45f, true, true);
        listen(b.object());
        start(b.object());
        world().setBodyVelocity(b, {0, 2, -6});
        thrown.push_back(&b.object());
    }
    void dropBall() {
        rolling = &ball("Rolling", {-1, 2, 6}, 0.4f, false, true);
        listen(rolling->object());
        start(rolling->object());
        world().setBodyVelocity(*rolling, {0.5f, 0, 2});
    }

    CharacterMover* runner = nullptr;
    PhysicsBody* rolling = nullptr;
    std::vector<SceneObject*> thrown;
    float fall = 0;
};

TEST(SparingBroadphaseTest, PlaysACourseExactlyAsBulletsOwnBroadphase) {
    Course sparing(true);
    Course bullet(false);
    for (int i = 0; i < 240; ++i) {
        SCOPED_TRACE(i);
        sparing.frame(i);
        bullet.frame(i);
        const Course::Snapshot got = sparing.snapshot();
        const Course::Snapshot want = bullet.snapshot();
        ASSERT_EQ(got.log, want.log);
        ASSERT_EQ(got.places.size(), want.places.size());
        for (size_t k = 0; k < got.places.size(); ++k) {
            SCOPED_TRACE(k);
            // To the bit: a different order of candidates or of pairs would show here.
            EXPECT_EQ(got.places[k], want.places[k]);
        }
    }
    // The course did what it is for: the runner met the gem, volleys met the runner, and the
    // ball rolled on the tiles instead of falling through them.
    const Course::Snapshot end = sparing.snapshot();
    const auto heard = [&](const std::string& line) {
        return std::find(end.log.begin(), end.log.end(), line) != end.log.end();
    };
    EXPECT_TRUE(heard("Runner:entered:Gem"));
    EXPECT_TRUE(heard("Runner:entered:Volley30"));
    EXPECT_GT(sparing.lowest, 0.0f);
}

}  // namespace
}  // namespace vr::testing_support
