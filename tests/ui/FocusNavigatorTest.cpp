// Focus steps between rectangles by direction, and the repeat of a held direction.
#include "platform/ui/FocusNavigator.h"

#include <gtest/gtest.h>

#include <vector>

namespace vr::testing_support {
namespace {

using D = NavDirection;

const char* name(D d) {
    switch (d) {
        case D::Up:
            return "up";
        case D::Down:
            return "down";
        case D::Left:
            return "left";
        case D::Right:
            break;
    }
    return "right";
}

ScreenRect at(float x, float y) {
    return {{x, y}, {100, 50}};
}

struct Move {
    int from;
    D direction;
    int expected;
};

void expectMoves(const std::vector<ScreenRect>& layout, const std::vector<Move>& moves) {
    const FocusNavigator navigator(layout);
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << m.from << " " << name(m.direction));
        EXPECT_EQ(navigator.step(m.from, m.direction), m.expected);
    }
}

TEST(FocusNavigator, TwoByTwoMovesAlongRowsAndColumnsAndStopsAtTheEdges) {
    // 0 1
    // 2 3
    expectMoves({at(0, 0), at(200, 0), at(0, 100), at(200, 100)}, {
                                                                      {0, D::Right, 1},
                                                                      {0, D::Down, 2},
                                                                      {0, D::Left, 0},
                                                                      {0, D::Up, 0},
                                                                      {1, D::Left, 0},
                                                                      {1, D::Down, 3},
                                                                      {1, D::Right, 1},
                                                                      {1, D::Up, 1},
                                                                      {2, D::Up, 0},
                                                                      {2, D::Right, 3},
                                                                      {2, D::Down, 2},
                                                                      {2, D::Left, 2},
                                                                      {3, D::Up, 1},
                                                                      {3, D::Left, 2},
                                                                      {3, D::Down, 3},
                                                                      {3, D::Right, 3},
                                                                  });
}

TEST(FocusNavigator, OneByThreeStepsOneAtATimeWithoutWrappingAround) {
    // 0 1 2
    expectMoves({at(0, 0), at(200, 0), at(400, 0)}, {
                                                        {0, D::Right, 1},
                                                        {1, D::Right, 2},
                                                        {2, D::Right, 2},
                                                        {2, D::Left, 1},
                                                        {1, D::Left, 0},
                                                        {0, D::Left, 0},
                                                        {1, D::Up, 1},
                                                        {1, D::Down, 1},
                                                    });
}

TEST(FocusNavigator, DistanceAcrossCostsTwiceTheDistanceAlong) {
    // 0 (centre 50,25) and 1 (250,25) in a row; 2 (150,85) below between them, nearer along.
    expectMoves({at(0, 0), at(200, 0), at(100, 60)},
                {
                    {0, D::Right, 1},  // 200 along beats 100 along + 2 x 60 across
                    {1, D::Left, 0},
                    {0, D::Down, 2},  // far off to the side, but the only one below
                    {2, D::Up, 0},    // 0 and 1 cost the same: the earlier wins
                    {2, D::Right, 1},
                    {2, D::Left, 0},
                });
    // A step from no element goes nowhere.
    EXPECT_EQ(FocusNavigator({at(0, 0)}).step(-1, D::Down), -1);
    EXPECT_EQ(FocusNavigator({}).step(0, D::Down), 0);
}

TEST(NavigationRepeat, OneStepAtOnceThenAfterTheDelayThenAtTheInterval) {
    struct Frame {
        std::vector<D> pressed;
        std::optional<D> held;
        std::vector<D> steps;
    };
    // Frames of 0.12 s: the delay (0.4 s) runs out in the fourth held frame, the interval
    // (0.15 s) in every second one after that.
    const Frame frames[] = {
        {{D::Down}, D::Down, {D::Down}},
        {{}, D::Down, {}},
        {{}, D::Down, {}},
        {{}, D::Down, {}},
        {{}, D::Down, {D::Down}},
        {{}, D::Down, {}},
        {{}, D::Down, {D::Down}},
        {{}, std::nullopt, {}},
        // A stick has no press: leaning it is a step, leaning it another way one more.
        {{}, D::Up, {D::Up}},
        {{}, D::Up, {}},
        {{}, D::Left, {D::Left}},
        // Pressed again while held restarts the delay.
        {{D::Left}, D::Left, {D::Left}},
        {{}, D::Left, {}},
        {{}, D::Left, {}},
        {{}, D::Left, {}},
        {{}, D::Left, {D::Left}},
        // Pressed and released within one frame is still a step.
        {{D::Right}, std::nullopt, {D::Right}},
    };
    NavigationRepeat repeat;
    int i = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(::testing::Message() << "frame " << i++);
        EXPECT_EQ(repeat.update(f.pressed, f.held, 0.12f), f.steps);
    }
    // A direction counted as held already waits for the delay.
    repeat.holdWithoutStep(D::Down);
    EXPECT_EQ(repeat.update({}, D::Down, 0.12f), std::vector<D>{});
    EXPECT_EQ(repeat.update({}, D::Down, 0.3f), std::vector<D>{D::Down});
}

}  // namespace
}  // namespace vr::testing_support
