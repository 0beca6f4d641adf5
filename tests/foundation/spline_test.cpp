// The ten-point smoother: its weights, the trailing smoothed point, the walk of
// one-pixel steps and how hostile coordinates are kept in range.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "foundation/spline.h"

namespace {

using namespace scrivo::smoothing;

// tgamma(n + 1) is n!, so each expected weight is the binomial coefficient 9! / (j! (9 - j)!)
// times the powers of 0.8 and 0.2. The newest point, j = 9, weighs 0.8^9 = 0.134217728 and the one
// before it 9 * 0.8^8 * 0.2 = 0.301989888; the numbers in the later tests come from these two.
TEST(SplineTest, WeightsAreTheDegreeNineBernsteinWeightsAtPointEight)
{
    const TWeights w = BasisWeights(KnotVector(), kEvalAt);
    float sum = 0;
    for (int j = 0; j < kWindow; ++j) {
        const double expected = std::tgamma(10) / (std::tgamma(j + 1) * std::tgamma(10 - j)) * std::pow(0.8, j)
            * std::pow(0.2, 9 - j);
        EXPECT_NEAR(w[j], expected, 1e-6) << "j " << j;
        sum += w[j];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6);
}

// One stroke and the smoothed position expected at its end. The player test reuses it without
// Up_Pen: there up stays empty and upX, upY are the position after the last move.
struct SmoothCase {
    const char *what;
    TPoint down;
    std::vector<TPoint> moves;
    TPoint up;  // Up_Pen point, after the moves
    float upX, upY;
};

TEST(SplineTest, SmoothedPositionTrailsThePointer)
{
    // clang-format off
    const std::vector<SmoothCase> cases = {
        {"up at the down point", {5, 5}, {}, {5, 5}, 5, 5},
        {"one move right", {0, 0}, {}, {100, 0}, 13.4217728f, 0},
        {"one move up-left", {0, 0}, {}, {-100, -50}, -13.4217728f, -6.7108864f},
        {"two moves", {0, 0}, {{100, 0}}, {100, 0}, 43.6207424f, 0},
        {"huge values clamp", {INT_MIN, INT_MAX}, {}, {INT_MIN, INT_MAX}, -32767, 32767},
    };
    // clang-format on
    for (const SmoothCase &c : cases) {
        // A new spline for each case, so that no point of an earlier stroke is left in the window.
        TSpline s;
        s.Down_Pen(c.down.X, c.down.Y);
        float rx = 0, ry = 0;
        for (TPoint m : c.moves)
            s.Move_Pen(m.X, m.Y, rx, ry);
        // Down_Pen fills all ten places with the down point, and the up point counts as the
        // newest. In "two moves" the last two places hold 100 and the rest 0, which gives 100 *
        // (0.30199 + 0.13422) = 43.62.
        s.Up_Pen(c.up.X, c.up.Y, rx, ry);
        EXPECT_NEAR(rx, c.upX, 1e-3) << c.what;
        EXPECT_NEAR(ry, c.upY, 1e-3) << c.what;
    }
}

TEST(SplineTest, UpPenLeavesTheWindowAsItWas)
{
    TSpline s;
    s.Down_Pen(0, 0);
    float rx = 0, ry = 0;
    s.Up_Pen(100, 0, rx, ry);
    s.Up_Pen(100, 0, rx, ry);
    EXPECT_NEAR(rx, 13.4217728f, 1e-4);  // not 43.6: the first Up_Pen did not shift
}

TEST(SplineTest, RepeatedPointIsReachedOnlyOnTheTenthMove)
{
    TSpline s;
    s.Down_Pen(0, 0);
    float prev = 0;
    for (int i = 1; i <= 10; ++i) {
        float rx = 0, ry = 0;
        s.Move_Pen(50, 20, rx, ry);
        EXPECT_GT(rx, prev) << "move " << i;
        EXPECT_NEAR(ry / rx, 0.4f, 1e-5) << "move " << i;
        // After nine moves one place still holds 0 with weight 0.2^9 = 5.12e-7, so rx is about 50
        // - 2.6e-5. The margin of 1e-5 has to stay below that gap for the ninth move to pass.
        if (i < 10)
            EXPECT_LT(rx, 50 - 1e-5) << "move " << i;
        else
            EXPECT_NEAR(rx, 50, 1e-4);
        prev = rx;
    }
}

TEST(SplineTest, WalkTakesOnePixelStepsAndMayEndPastTheSmoothedPoint)
{
    TNewXYs out{};
    int k = -1;
    TSpline s;
    s.Down_Pen(0, 0);
    s.Move_Pen2(3, 0, out, k);  // S.x = 0.4026532, shorter than 0.6: one point, walk ends at S
    ASSERT_EQ(k, 1);
    EXPECT_NEAR(out[0].nX, 0.99999, 1e-4);
    EXPECT_NEAR(s.Oldnx, 0.4026532f, 1e-6);

    // A new Down_Pen drops the point at 3 from the window and puts the start of the walk back at
    // 0.
    s.Down_Pen(0, 0);
    s.Move_Pen2(100, 0, out, k);  // S.x = 13.42: 14 steps, first one pixel out
    ASSERT_EQ(k, 14);
    EXPECT_NEAR(out[0].nX, 1.0f, 1e-4);
    EXPECT_NEAR(out[13].nX, 14.0f, 1e-3);
    // Oldnx takes the last step written, 14, and not S at 13.42, while OldX keeps the raw pointer
    // position.
    EXPECT_FLOAT_EQ(s.Oldnx, out[13].nX);
    EXPECT_EQ(s.OldX, 100);
}

TEST(SplineTest, LongWalkIsSpreadOverTheBufferWithoutOverrun)
{
    TNewXYs out{};
    int k = -1;
    TSpline s;
    s.Down_Pen(0, 0);
    s.Move_Pen2(INT_MAX, INT_MIN, out, k);  // clamped to (32767, -32767): a walk of ~4398 steps
    ASSERT_EQ(k, kNewXYCount);
    EXPECT_NEAR(out[k - 1].nX, 4398.0f, 1.0f);
    EXPECT_NEAR(out[k - 1].nY, -4398.0f, 1.0f);
    EXPECT_FLOAT_EQ(s.Oldnx, out[k - 1].nX);
    // Strictly rising values show that the entries are spread along the whole walk, with no point
    // repeated to fill the buffer.
    for (int i = 1; i < k; ++i)
        ASSERT_GT(out[i].nX, out[i - 1].nX);
}

// The player's smoother gives the board's points; only the field that keeps
// the last raw point differs.
TEST(SplineTest, PlayerFormSmoothsAlikeAndKeepsTheRawPointInOldXY)
{
    // clang-format off
    const std::vector<SmoothCase> cases = {
        {"move at the down point", {100, 50}, {{100, 50}}, {}, 100, 50},
        {"one move right", {0, 0}, {{100, 0}}, {}, 13.4217728f, 0},
        {"ten moves at one point", {0, 0}, std::vector<TPoint>(10, {30, -40}), {}, 30, -40},
    };
    // clang-format on
    for (const SmoothCase &c : cases) {
        TSpline board;
        TSpline player(TSplineForm::Player);
        board.Down_Pen(c.down.X, c.down.Y);
        player.Down_Pen(c.down.X, c.down.Y);
        float bx = 0, by = 0, px = 0, py = 0;
        for (TPoint m : c.moves) {
            board.Move_Pen(m.X, m.Y, bx, by);
            player.Move_Pen(m.X, m.Y, px, py);
            // Exact equality on purpose: both forms must do the same arithmetic, so not even a
            // rounding difference is accepted.
            EXPECT_EQ(bx, px) << c.what;
            EXPECT_EQ(by, py) << c.what;
        }
        EXPECT_NEAR(px, c.upX, 1e-3) << c.what;
        EXPECT_NEAR(py, c.upY, 1e-3) << c.what;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((TPoint{player.OldX, player.OldY}), c.moves.back()) << c.what;
        EXPECT_EQ(player.Oldnx, float(c.down.X)) << c.what;
        EXPECT_EQ(board.Oldnx, float(c.moves.back().X)) << c.what;
        EXPECT_EQ((TPoint{board.OldX, board.OldY}), c.down) << c.what;
    }
}

}  // namespace
