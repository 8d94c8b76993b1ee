// The broadphase that leaves out its look for pairs while none can form plays a course exactly as
// Bullet's own does: the same trigger reports on the same frames, and every body and the runner
// at the same places, to the bit.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/RandomStream.h"
#include "platform/physics/SparingBroadphase.h"
#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {
namespace {

// A short stretch of the run, built the same way in its own runtime: a floor of level tiles, a
// crate, a pickup spinning in place, a runner running and falling onto the tiles, volleys
// thrown at it, and for a while a ball with a solid shape rolling about (pairs can form only
// while it is there).
class Course : public RunnerCourse {
public:
    explicit Course(bool sparing) {
        world().setSparingPairLooks(sparing);
        layTiles(8);
        start(box("Crate", {0.5f, 0.5f, 14}, {1, 1, 1}));
        spinningGem(9);
        start(addRunner(0.12f).object());
    }

    // One frame, with what happens on it.
    void frame(int i) {
        if (i % 15 == 0 && i < 180) throwVolley(i);
        if (i == 60) dropBall();
        if (i == 130) rolling->object().destroy();
        frames(1);
        if (i == 130) rolling = nullptr;
        noteLowest();
    }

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
    void throwVolley(int i) {
        const Vec3 ahead = runner->object().position() + Vec3(0.1f * (i % 4), 1.4f, 5);
        PhysicsBody& b = ball("Volley" + std::to_string(i), ahead, 0.45f, true, true);
        listen(b.object());
        start(b.object());
        world().setBodyVelocity(b, {0, 2, -6});
        thrown.push_back(&b.object());
    }

    std::vector<SceneObject*> thrown;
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
    EXPECT_TRUE(heard(end.log, "Runner:entered:Gem"));
    EXPECT_TRUE(heard(end.log, "Runner:entered:Volley30"));
    EXPECT_GT(sparing.lowest, 0.0f);
}

// Two broadphases given the same proxies and moves: the sparing one and Bullet's own.
struct Broadphases {
    static constexpr int kPairing = 1 << 1;
    SparingBroadphase sparing{kPairing};
    btDbvtBroadphase bullet;
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> proxies;

    // Groups as the world uses them: fixed (pairs with the pairing group), pairing (with all
    // but the pairless), pairless (with none).
    void add(Vec3 at, int kind) {
        static constexpr int kGroups[] = {1 << 0, kPairing, 1 << 2};
        static constexpr int kMasks[] = {kPairing, (1 << 0) | kPairing, 0};
        const btVector3 lo(at.x, at.y, at.z), hi = lo + btVector3(1, 1, 1);
        void* tag = reinterpret_cast<void*>(proxies.size() + 1);
        proxies.emplace_back(
            sparing.createProxy(lo, hi, 0, tag, kGroups[kind], kMasks[kind], nullptr),
            bullet.createProxy(lo, hi, 0, tag, kGroups[kind], kMasks[kind], nullptr));
    }
    void move(size_t k, Vec3 to) {
        const btVector3 lo(to.x, to.y, to.z), hi = lo + btVector3(1, 1, 1);
        sparing.setAabb(proxies[k].first, lo, hi, nullptr);
        bullet.setAabb(proxies[k].second, lo, hi, nullptr);
    }
    // A move by a hair, most often within the leaf's margin.
    void nudge(size_t k, Vec3 by) {
        const btVector3 d(by.x, by.y, by.z);
        const btVector3 lo = proxies[k].second->m_aabbMin + d,
                        hi = proxies[k].second->m_aabbMax + d;
        sparing.setAabb(proxies[k].first, lo, hi, nullptr);
        bullet.setAabb(proxies[k].second, lo, hi, nullptr);
    }
    void remove(size_t k) {
        sparing.destroyProxy(proxies[k].first, nullptr);
        bullet.destroyProxy(proxies[k].second, nullptr);
        proxies.erase(proxies.begin() + std::ptrdiff_t(k));
    }
    void collide() {
        sparing.calculateOverlappingPairs(nullptr);
        bullet.calculateOverlappingPairs(nullptr);
    }
};

// The tags of the proxies a box query meets, in the order it meets them.
struct Met : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        order.push_back(reinterpret_cast<size_t>(proxy->m_clientObject));
        return true;
    }
    std::vector<size_t> order;
};
std::vector<size_t> met(btBroadphaseInterface& b, Vec3 lo, Vec3 hi) {
    Met m;
    b.aabbTest(btVector3(lo.x, lo.y, lo.z), btVector3(hi.x, hi.y, hi.z), m);
    return m.order;
}
// Each stage's list of proxies in order, by their tags, and the counts of updates.
std::vector<std::vector<size_t>> stagesOf(const btDbvtBroadphase& b) {
    std::vector<std::vector<size_t>> out;
    for (const btDbvtProxy* root : b.m_stageRoots) {
        out.emplace_back();
        for (const btDbvtProxy* p = root; p; p = p->links[1])
            out.back().push_back(reinterpret_cast<size_t>(p->m_clientObject));
    }
    out.push_back({size_t(b.m_updates_call), size_t(b.m_updates_done), size_t(b.m_stageCurrent)});
    return out;
}
// The pairs in the cache's own order, by the proxies' tags.
std::vector<std::pair<size_t, size_t>> pairsOf(btBroadphaseInterface& b) {
    std::vector<std::pair<size_t, size_t>> out;
    const btBroadphasePairArray& pairs = b.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        out.emplace_back(reinterpret_cast<size_t>(pairs[i].m_pProxy0->m_clientObject),
                         reinterpret_cast<size_t>(pairs[i].m_pProxy1->m_clientObject));
    return out;
}

TEST(SparingBroadphaseTest, KeepsBulletsTreesPairsAndCleanUps) {
    // Crowded, so that moves meet many leaves and pairs go stale: long spells without a
    // pairing proxy, pairing proxies joining between moves and collides, and leaving.
    Broadphases b;
    SeededRandom random(7);
    const auto anywhere = [&] {
        return Vec3(random.range(0.0f, 6.0f), random.range(0.0f, 2.0f), random.range(0.0f, 6.0f));
    };
    for (int i = 0; i < 40; ++i) b.add(anywhere(), i % 2 == 0 ? 0 : 2);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const bool pairingSpell = (step / 50) % 2 == 1;
        for (int k = 0; k < 6; ++k)
            b.move(size_t(random.range(0, int(b.proxies.size()))), anywhere());
        for (int k = 0; k < 10; ++k) {
            const float hair = random.range(-0.03f, 0.03f);
            b.nudge(size_t(random.range(0, int(b.proxies.size()))), Vec3(hair, -hair, 0.5f * hair));
        }
        if (pairingSpell && step % 7 == 0) b.add(anywhere(), 1);
        if (!pairingSpell && b.proxies.size() > 40) b.remove(b.proxies.size() - 1);
        b.collide();
        ASSERT_EQ(b.sparing.pairsCanForm(), b.proxies.size() > 40);
        ASSERT_EQ(pairsOf(b.sparing), pairsOf(b.bullet));
        ASSERT_EQ(b.sparing.m_cid, b.bullet.m_cid);
        ASSERT_EQ(stagesOf(b.sparing), stagesOf(b.bullet));
        const Vec3 at = anywhere();
        ASSERT_EQ(met(b.sparing, at, at + Vec3(2)), met(b.bullet, at, at + Vec3(2)));
    }
}

}  // namespace
}  // namespace vr::testing_support
