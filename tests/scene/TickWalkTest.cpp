// The frame's walks reach only the behaviours whose class has the tick, in creation order.
#include "tests/scene/CallProbe.h"

namespace vr::testing_support {
namespace {

using Lines = std::vector<std::string>;

// Logs its frame ticks; no menu or physics tick of its own.
class Ticker : public BehaviourOf<Ticker> {
public:
    static constexpr const char* kTypeName = "TickWalkTicker";
    static const BehaviourType* registeredType;
    std::string label;
    std::vector<std::string>* log = nullptr;
    void frameTick() override { log->push_back(label + ":tick"); }
};
// Inherits the frame tick and adds a menu tick.
class MenuTicker : public Ticker {
public:
    static constexpr const char* kTypeName = "TickWalkMenuTicker";
    static const BehaviourType* registeredType;
    const char* typeName() const override { return kTypeName; }
    const BehaviourType& type() const override { return *registeredType; }
    void menuTick(float) override { log->push_back(label + ":menu"); }
};
// No tick at all.
class Quiet : public BehaviourOf<Quiet> {
public:
    static constexpr const char* kTypeName = "TickWalkQuiet";
    static const BehaviourType* registeredType;
    void whenCreated() override {}
};

VR_BEHAVIOUR(Ticker, s) {}
VR_BEHAVIOUR(MenuTicker, s) {}
VR_BEHAVIOUR(Quiet, s) {}

TEST(TickWalk, AClassTakesPartInTheWalksOfTheTicksItHas) {
    struct Case {
        const BehaviourType* type;
        bool frame, menu, physics;
    } cases[] = {
        {Ticker::registeredType, true, false, false},
        {MenuTicker::registeredType, true, true, false},
        {Quiet::registeredType, false, false, false},
        {CallProbe::registeredType, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->name);
        EXPECT_EQ(c.type->frameTicks, c.frame);
        EXPECT_EQ(c.type->menuTicks, c.menu);
        EXPECT_EQ(c.type->physicsTicks, c.physics);
    }
}

class TickWalkScene : public SceneTest {
protected:
    template <class B>
    B& add(const std::string& label) {
        SceneObject& o = scene->create(label);
        B& b = o.add<B>();
        if constexpr (std::is_base_of_v<Ticker, B>) {
            b.label = label;
            b.log = &log;
        }
        scene->start(o);
        return b;
    }
};

TEST_F(TickWalkScene, KeepsCreationOrderAcrossClassesAndDestroyedBehaviours) {
    Ticker& a = add<Ticker>("A");
    add<Quiet>("Q");
    add<MenuTicker>("B");
    add<Ticker>("C");
    frames(2);  // menu ticks begin once the first frame tick has run
    EXPECT_EQ(frameLog(2), (Lines{"B:menu", "A:tick", "B:tick", "C:tick"}));
    a.object().destroy();
    frames();  // A goes at the end of this frame
    add<MenuTicker>("D");
    frames(2);
    EXPECT_EQ(frameLog(5), (Lines{"B:menu", "D:menu", "B:tick", "C:tick", "D:tick"}));
}

}  // namespace
}  // namespace vr::testing_support
