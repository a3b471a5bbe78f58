/*
 * Tells whether two layers collide by letting a ball fall on a ground box and reading its height
 * afterwards. The parameterised cases fill the ignore table before any object exists, while the
 * later tests change the table, the ball's layer or a single collider pair, in two of them after
 * ball and ground have come into contact. A ball of radius 0.5 rests at y = 0.5 because the
 * ground's top is at 0, so a height below -1 means that it went through.
 */
#include "PhysicsFixture.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace test;

namespace {

struct MatrixCase {
    const char* name;
    int bodyLayer, groundLayer;
    std::vector<std::pair<int, int>> ignored;
    bool fallsThrough;
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }

class Matrix : public PhysicsTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(Matrix, IgnoredLayerPairsPassThroughEachOther) {
    for (auto [a, b] : GetParam().ignored)
        Physics::IgnoreLayerCollision(a, b, true);
    Ground(GetParam().groundLayer);
    Rigidbody* ball = Ball("Ball", {0, 2, 0}, 0.5f, 1.0f, GetParam().bodyLayer);
    // 75 steps of 0.02 s. The ball's centre has 1.5 units to fall from 2 to its resting height of
    // 0.5, and the remaining time lets it settle.
    Seconds(1.5f);
    if (GetParam().fallsThrough)
        EXPECT_LT(ball->transform().position().y, -1.0f);
    else
        EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
}

// In OtherPairIgnored layer 8 is ignored against 11 but must still land on 10: ignoring one pair
// may not spread to the other pairs of a layer.
INSTANTIATE_TEST_SUITE_P(Pairs, Matrix,
                         ::testing::Values(MatrixCase{"NothingIgnored", 8, 0, {}, false},
                                           MatrixCase{"PairIgnored", 8, 10, {{8, 10}}, true},
                                           MatrixCase{"PairIgnoredTheOtherWayRound", 8, 10, {{10, 8}}, true},
                                           MatrixCase{"OtherPairIgnored", 8, 10, {{8, 11}, {12, 12}}, false},
                                           MatrixCase{"SameLayerIgnored", 12, 12, {{12, 12}}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TheTableIsSymmetricAndEditableAtRunTime) {
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 13));
    // Sets the pair in the opposite order to the query above and leaves the third argument out,
    // which has to mean "ignore".
    Physics::IgnoreLayerCollision(13, 8);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 13));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(13, 8));

    Ground(13);
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f, 1.0f, 8);
    // The ball is created while the pair is still ignored; allowing it again before the first step
    // is what keeps the ball up.
    Physics::IgnoreLayerCollision(8, 13, false);
    Seconds(0.5f);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    // Switching the pair off while they touch lets the resting ball drop.
    Physics::IgnoreLayerCollision(8, 13, true);
    Seconds(1.0f);
    EXPECT_LT(ball->transform().position().y, -1.0f);
}

TEST_F(PhysicsTest, ChangingAnObjectsLayerRefiltersItsPairs) {
    Physics::IgnoreLayerCollision(9, 0);
    Ground();
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0});
    Seconds(0.5f);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    // The table stays as it was: only the ball's move from layer 0 to 9 can make it fall, so a
    // contact that already exists has to be filtered again.
    ball->gameObject().SetLayer(9);
    Seconds(1.0f);
    EXPECT_LT(ball->transform().position().y, -1.0f);
}

TEST_F(PhysicsTest, IgnoredColliderPairPassesThrough) {
    BoxCollider* ground = Ground();
    Rigidbody* ball = Ball("Ball", {0, 2, 0});
    Physics::IgnoreCollision(*ball->GetComponent<SphereCollider>(), *ground);
    // Asked with the colliders swapped, since a pair has no order.
    EXPECT_TRUE(Physics::GetIgnoreCollision(*ground, *ball->GetComponent<SphereCollider>()));
    Seconds(1.5f);
    EXPECT_LT(ball->transform().position().y, -1.0f);
}

TEST_F(PhysicsTest, OutOfRangeLayersAreRefused) {
    LogCapture capture;
    Physics::IgnoreLayerCollision(-1, 40);
    // Both layers are out of range, yet the call logs one error, not one for each argument.
    EXPECT_EQ(capture.ErrorCount(), 1);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(-1, 40));
}

} // namespace
