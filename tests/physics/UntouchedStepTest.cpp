// The world's own step for bodies that touch nothing leaves Bullet exactly as Bullet's own step
// does: the same trigger reports on the same frames, every object at the same place and turn,
// every body at the same velocities and transforms, and the same trees, to the bit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/SparingBroadphase.h"
#include "tests/physics/PhysicsFixture.h"

namespace vr::testing_support {
namespace {

// Everything a step leaves in Bullet, as lines of bits: each tree's shape with its nodes'
// bounds and its leaves' objects, the stage lists in order, the broadphase's counters, and
// each rigid body's transforms, velocities, forces and state. (What Bullet keeps of its islands
// on an object, its island tag and its solver's id, is left out: each step of Bullet's sets both
// on every object before it reads them, and nothing else reads them.)
class BulletState {
public:
    explicit BulletState(const SparingBroadphase& bp) {
        for (int set = 0; set < 2; ++set) {
            const btDbvt& tree = bp.m_sets[set];
            line("tree") << tree.m_leaves << ' ' << tree.m_opath << ' ' << tree.m_lkhd;
            node(tree.m_root);
        }
        for (int stage = 0; stage <= btDbvtBroadphase::STAGECOUNT; ++stage) {
            std::string& l = line("stage");
            for (const btDbvtProxy* p = bp.m_stageRoots[stage]; p; p = p->links[1])
                l += ' ' + who(p);
        }
        line("counts") << bp.m_stageCurrent << ' ' << bp.m_fixedleft << ' ' << bp.m_updates_call
                       << ' ' << bp.m_updates_done << ' ' << bits(bp.m_updates_ratio) << ' '
                       << bp.m_pid << ' ' << bp.m_cid << ' ' << bp.m_gid << ' ' << bp.m_newpairs
                       << ' ' << bp.m_needcleanup;
    }
    std::vector<std::string> lines;

private:
    struct Line {
        std::string& text;
        template <class T>
        Line& operator<<(const T& v) {
            if constexpr (std::is_same_v<T, char>)
                text += v;
            else if constexpr (std::is_convertible_v<T, std::string>)
                text += v;
            else
                text += std::to_string(v);
            return *this;
        }
        operator std::string&() { return text; }
    };
    Line line(const char* what) {
        lines.emplace_back(what);
        return Line{lines.back()};
    }
    static uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
    static std::string bits(const btVector3& v) {
        std::string s;
        for (int i = 0; i < 4; ++i) s += ' ' + std::to_string(bits(v.m_floats[i]));
        return s;
    }
    static std::string bits(const btTransform& t) {
        return bits(t.getBasis()[0]) + bits(t.getBasis()[1]) + bits(t.getBasis()[2]) +
               bits(t.getOrigin());
    }
    static std::string who(const btBroadphaseProxy* p) {
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return std::to_string(o->getUserIndex()) + '/' + std::to_string(o->getUserIndex2());
    }
    void node(const btDbvtNode* n) {
        if (!n) return;
        line("node") << bits(n->volume.Mins()) << bits(n->volume.Maxs());
        if (!n->isleaf()) {
            node(n->childs[0]);
            node(n->childs[1]);
            return;
        }
        const auto* proxy = static_cast<const btDbvtProxy*>(n->data);
        line("leaf") << who(proxy) << ' ' << proxy->stage << bits(proxy->m_aabbMin)
                     << bits(proxy->m_aabbMax);
        const auto* body =
            btRigidBody::upcast(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!body) return;
        line("at") << bits(body->getWorldTransform())
                   << bits(body->getInterpolationWorldTransform());
        line("speed") << bits(body->getLinearVelocity()) << bits(body->getAngularVelocity())
                      << bits(body->getInterpolationLinearVelocity())
                      << bits(body->getInterpolationAngularVelocity());
        line("push") << bits(body->getTotalForce()) << bits(body->getTotalTorque())
                     << bits(body->getGravity()) << bits(body->getInvInertiaTensorWorld()[0])
                     << bits(body->getInvInertiaTensorWorld()[1])
                     << bits(body->getInvInertiaTensorWorld()[2]);
        line("state") << body->getActivationState() << ' ' << bits(body->getHitFraction()) << ' '
                      << bits(body->getDeactivationTime());
    }
};

// The first line where two states differ, "" when they are the same.
std::string firstDifference(const BulletState& a, const BulletState& b) {
    for (size_t i = 0; i < a.lines.size() && i < b.lines.size(); ++i)
        if (a.lines[i] != b.lines[i]) return a.lines[i] + "\n  against\n" + b.lines[i];
    return a.lines.size() == b.lines.size() ? "" : "a different count of lines";
}

std::vector<uint32_t> bitsOf(Vec3 v) {
    return {std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y),
            std::bit_cast<uint32_t>(v.z)};
}
std::vector<uint32_t> bitsOf(const Quat& q) {
    return {std::bit_cast<uint32_t>(q.w), std::bit_cast<uint32_t>(q.x),
            std::bit_cast<uint32_t>(q.y), std::bit_cast<uint32_t>(q.z)};
}

// A yard built the same way in its own runtime: level tiles, a pickup spinning in place, a lift
// moved by code, a runner carrying a kinematic body without a shape (as the player does), and
// bodies of many kinds thrown about, made and destroyed, pushed, turned and moved by code. For
// two spells a ball with a solid shape rolls on the tiles, and the steps are Bullet's while it
// is there.
class StepYard : public RunnerCourse {
public:
    explicit StepYard(bool sparing) {
        world().setSparingSteps(sparing);
        layTiles(4);
        spinningGem(6);
        // A lift with a solid shape, moved by code: kinematic, it makes no pair on its own.
        SceneObject& lift = box("Lift", {-2.5f, 0.2f, 3}, {1, 0.2f, 1});
        lift.add<PhysicsBody>().isKinematic = true;
        listen(lift).onTick = [](TriggerProbe& p) {
            p.object().setPosition(p.object().position() + Vec3(0, 0.01f, 0.02f));
        };
        start(lift);
        CharacterMover& runner = addRunner(0.1f);
        PhysicsBody& carrier = runner.object().add<PhysicsBody>();
        carrier.isKinematic = true;
        carrier.useGravity = false;
        start(runner.object());
    }
    using PhysicsTest::world;

    // One frame, with what happens on it.
    void frame(int i) {
        if (i % 12 == 0 && i < 200) throwBody(i);
        if (i % 12 == 6 && thrown.size() > 3) {
            SceneObject* gone = thrown.front();
            for (PhysicsBody** b : {&turned, &pushed, &carried})
                if (*b && &(*b)->object() == gone) *b = nullptr;
            gone->destroy();
            thrown.erase(thrown.begin());
        }
        if (i == 40) turned->object().setPosition({1, 3, 2});  // moved by code
        if (i == 50) world().setBodyVelocity(*turned, {0.25f, 4, -1});
        if (i == 70 || i == 200) dropBall();
        if ((i == 120 || i == 240) && rolling) {
            rolling->object().destroy();
            rolling = nullptr;
        }
        if (pushed) pushed->addForce({3, 0, -1.5f});
        if (carried) {
            SceneObject& o = carried->object();
            o.setPosition(o.position() + Vec3(0.05f, 0, 0.1f));
            if (i % 10 == 0) o.rotate({0, 25, 5});  // held still between turns
        }
        frames(1);
        noteLowest();
    }
    bool solidAround() const { return rolling != nullptr; }

    struct Snapshot {
        Lines log;
        std::vector<std::vector<uint32_t>> places;
        BulletState bullet;
    };
    Snapshot snapshot() {
        Snapshot s{log, {}, BulletState(world().broadphase())};
        std::vector<SceneObject*> all = thrown;
        all.push_back(&runner->object());
        if (rolling) all.push_back(&rolling->object());
        for (SceneObject* o : all) {
            s.places.push_back(bitsOf(o->position()));
            s.places.push_back(bitsOf(o->rotation()));
            if (auto* b = o->find<PhysicsBody>()) s.places.push_back(bitsOf(b->velocity()));
        }
        return s;
    }

private:
    // The bodies thrown, in turn: the kinds the run has and a few more.
    void throwBody(int i) {
        const Vec3 ahead = runner->object().position() + Vec3(0.1f * (i % 5), 1.4f, 4);
        const std::string name = "Thrown" + std::to_string(i);
        PhysicsBody* b = nullptr;
        switch ((i / 12) % 6) {
            case 0:  // a volley: a trigger, falling
                b = &ball(name, ahead, 0.45f, true, true);
                b->mass = 0.4f;
                break;
            case 1:  // a rock: a trigger, flying straight
                b = &ball(name, ahead, 0.5f, true, false);
                break;
            case 2:  // turned, heavy and falling, with no collider at all
                b = &scene->create(name).add<PhysicsBody>();
                b->object().setPosition(ahead);
                b->object().rotate({30, 45, 10});
                b->mass = 7.5f;
                turned = b;
                break;
            case 3:  // pushed along by a force every frame
                b = &ball(name, ahead, 0.3f, true, false);
                b->mass = 2.5f;
                pushed = b;
                break;
            case 4:  // carried along and turned by code
                b = &ball(name, ahead, 0.3f, true, false);
                b->isKinematic = true;
                b->object().rotate({0, 40, 0});
                carried = b;
                break;
            default:  // light and falling, turned
                b = &ball(name, ahead, 0.2f, true, true);
                b->mass = 0.05f;
                b->object().rotate({0, 0, 70});
                break;
        }
        listen(b->object());
        start(b->object());
        if (!b->isKinematic) world().setBodyVelocity(*b, {0.3f * float(i % 3) - 0.3f, 2, -6});
        thrown.push_back(&b->object());
    }
    PhysicsBody* turned = nullptr;
    PhysicsBody* pushed = nullptr;
    PhysicsBody* carried = nullptr;
    std::vector<SceneObject*> thrown;
};

TEST(UntouchedStepTest, LeavesBulletExactlyAsBulletsOwnStep) {
    StepYard own(true);
    StepYard bullet(false);
    bool sawOwn = false, sawBullets = false;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        own.frame(i);
        bullet.frame(i);
        (own.solidAround() ? sawBullets : sawOwn) = true;
        ASSERT_EQ(own.world().broadphase().pairsCanForm(), own.solidAround());
        const StepYard::Snapshot got = own.snapshot();
        const StepYard::Snapshot want = bullet.snapshot();
        ASSERT_EQ(got.log, want.log);
        ASSERT_EQ(got.places, want.places);
        ASSERT_EQ(firstDifference(got.bullet, want.bullet), "");
    }
    EXPECT_TRUE(sawOwn && sawBullets);
    // The yard did what it is for: the runner met the pickup and a volley, a thrown body met
    // the one carried by code, and the solid ball stayed on the tiles.
    const StepYard::Snapshot end = own.snapshot();
    EXPECT_TRUE(heard(end.log, "Runner:entered:Gem"));
    EXPECT_TRUE(heard(end.log, "Runner:entered:Thrown0"));
    EXPECT_TRUE(heard(end.log, "Thrown132:entered:Thrown120"));  // a thrown body and a carried one
    EXPECT_GT(own.lowest, 0.0f);
}

// For every moving object in the trees (static ones hold the bounds they joined with until code
// moves them), the bounds its proxy holds and the bounds Bullet's own update of the object gives
// it, as lines of bits.
std::vector<std::string> boundsAgainstBullets(const SparingBroadphase& bp) {
    std::vector<std::string> out;
    const auto bits = [](const btVector3& v) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += ' ' + std::to_string(std::bit_cast<uint32_t>(v.m_floats[i]));
        return s;
    };
    const auto visit = [&](const btDbvtNode* leaf) {
        const auto* proxy = static_cast<const btDbvtProxy*>(leaf->data);
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->isStaticObject()) return;
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        lo -= threshold;
        hi += threshold;
        if (btRigidBody::upcast(o) && !o->isStaticOrKinematicObject()) {
            btVector3 lo2, hi2;
            o->getCollisionShape()->getAabb(o->getInterpolationWorldTransform(), lo2, hi2);
            lo2 -= threshold;
            hi2 += threshold;
            lo.setMin(lo2);
            hi.setMax(hi2);
        }
        const std::string who =
            std::to_string(o->getUserIndex()) + '/' + std::to_string(o->getUserIndex2());
        out.push_back(who + " holds" + bits(proxy->m_aabbMin) + bits(proxy->m_aabbMax));
        out.push_back(who + " holds" + bits(lo) + bits(hi));
    };
    struct Leaves : btDbvt::ICollide {
        std::function<void(const btDbvtNode*)> visit;
        void Process(const btDbvtNode* leaf) override { visit(leaf); }
    } leaves;
    leaves.visit = visit;
    for (const btDbvt& tree : bp.m_sets)
        if (tree.m_root) btDbvt::enumLeaves(tree.m_root, leaves);
    return out;
}

TEST(UntouchedStepTest, EveryMovingProxyHoldsTheBoundsBulletsOwnUpdateGivesIt) {
    StepYard yard(true);
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        yard.frame(i);
        const std::vector<std::string> got = boundsAgainstBullets(yard.world().broadphase());
        for (size_t k = 0; k + 1 < got.size(); k += 2) ASSERT_EQ(got[k], got[k + 1]);
    }
}

}  // namespace
}  // namespace vr::testing_support
