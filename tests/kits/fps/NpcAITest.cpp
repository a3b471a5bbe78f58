/*
 * Tests when an NpcAI shoots, how well it aims and whether it follows a player out of sight. The
 * first fixture puts shooter and player on a bare axis without a nav agent, a table of points
 * checks IsBehind, and the last fixture adds a nav mesh with a wall across it. Frames are run by
 * the tests and the random source is seeded, so bursts and misses repeat from run to run. Settings
 * are changed after the component is added and before the first frame.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavScene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RaycastHit.h"
#include "kits/fps/NpcAI.h"

#include <gtest/gtest.h>

using namespace engine;
using kits::fps::NpcAI;

namespace {

constexpr double kDt = 1.0 / 60.0;

// A hostile at the origin facing +z, and the player he fights standing down the z axis.
class NpcAITest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* player = nullptr;
    NpcAI* ai = nullptr;
    std::vector<float> hitTimes;
    int hits = 0;

    // May be called again within a test, but it overwrites both pointers, so the earlier pair has
    // to be destroyed first.
    void Place(float distance) {
        player = GameObject::Create("Player");
        player->transform().SetPosition({0, 0, distance});
        auto* body = player->AddComponent<CapsuleCollider>();
        body->SetCenter({0, 1, 0});
        GameObject* robber = GameObject::Create("Robber");
        ai = robber->AddComponent<NpcAI>();
        ai->SeedRandom(11);
        ai->target = &player->transform();
        ai->strafeDistance = 0; // no agent to side-step with
        // Only shots that end on the player are counted, and a hit may come without a collider.
        ai->onShotHit = [this](const RaycastHit& hit, float) {
            if (hit.collider && &hit.collider->gameObject() == player) ++hits;
        };
    }
    void Step(int frames = 1) { engine.RunFrames(frames, kDt); }
    // The cast cuts off the fraction, so the half rounds to the nearest frame: 0.65 s becomes 39
    // frames.
    void Seconds(double s) { Step(static_cast<int>(s / kDt + 0.5)); }
};

TEST_F(NpcAITest, TheFirstShotWaitsForTheReactionTime) {
    Place(10);
    ai->reactionTime = 0.7f;
    // 39 frames fall short of the 0.7 s reaction and the next 6 bring it to 0.75 s, time for one
    // shot but not for a second.
    Seconds(0.65);
    EXPECT_EQ(ai->shotsFired(), 0);
    Seconds(0.1);
    EXPECT_EQ(ai->shotsFired(), 1);
}

TEST_F(NpcAITest, ShotsComeInBurstsWithPausesBetween) {
    Place(10);
    ai->reactionTime = 0;
    std::vector<double> times;
    int last = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        Step();
        if (ai->shotsFired() != last) {
            times.push_back(i * kDt);
            last = ai->shotsFired();
        }
    }
    ASSERT_GT(times.size(), 6u);
    int burst = 1, bursts = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        // A gap close to shotInterval continues the burst. A longer one ends it, so the pause and
        // the finished burst are checked there. The last burst goes unchecked, since the twelve
        // seconds may cut it short.
        if (gap < ai->shotInterval + 0.05) {
            ++burst;
        } else {
            // The slack is a little more than one frame of 1/60 s, because shots are timed by the
            // frame in which they are seen.
            EXPECT_GE(gap, ai->burstPauseMin - 0.02);
            EXPECT_GE(burst, ai->burstMin);
            EXPECT_LE(burst, ai->burstMax);
            burst = 1;
            ++bursts;
        }
    }
    EXPECT_GE(bursts, 3);
}

TEST_F(NpcAITest, NoShotsAtAPlayerBehindAWall) {
    Place(10);
    ai->reactionTime = 0;
    GameObject* wall = GameObject::Create("Wall");
    // Halfway to the player, reaching from -3 to 3 across and up to 3 high, so it covers him
    // completely.
    wall->transform().SetPosition({0, 1, 5});
    wall->AddComponent<BoxCollider>()->SetSize({6, 4, 0.3f});
    Seconds(3);
    EXPECT_EQ(ai->shotsFired(), 0);
    EXPECT_EQ(ai->state(), NpcAI::State::Idle);
}

TEST_F(NpcAITest, NobodyBeyondSightIsFought) {
    Place(60);
    ai->sightRange = 45;
    Seconds(3);
    EXPECT_EQ(ai->shotsFired(), 0);
}

TEST_F(NpcAITest, AimIsGoodCloseAndPoorFarAway) {
    double rate[2] = {};
    const float distances[2] = {4, 40};
    for (int i = 0; i < 2; ++i) {
        Place(distances[i]);
        ai->reactionTime = 0;
        // Short, equal pauses give enough shots in 30 s for the hit rate to mean something.
        ai->burstPauseMin = ai->burstPauseMax = 0.2f;
        hits = 0;
        Seconds(30);
        ASSERT_GT(ai->shotsFired(), 50);
        rate[i] = double(hits) / ai->shotsFired();
        // Removed at once, so that the next distance starts without an old player in the line of
        // fire.
        engine.DestroyImmediate(&ai->gameObject());
        engine.DestroyImmediate(player);
    }
    EXPECT_GT(rate[0], 0.5) << "point blank";
    EXPECT_LT(rate[1], 0.35) << "across the square";
    EXPECT_GT(rate[0], rate[1] + 0.3);
}

struct BehindCase {
    const char* name;
    Vector3 point;
    bool behind;
};
// Found by the test library when it prints a parameter, so a failure shows the name of the case
// instead of raw bytes.
void PrintTo(const BehindCase& c, std::ostream* os) { *os << c.name; }

class Behind : public ::testing::TestWithParam<BehindCase> {};

TEST_P(Behind, OnlyCloseAndAtHisBack) {
    Engine engine;
    // Stands at the origin facing +z, so negative z is at his back. A point half a unit aside is
    // about 27 degrees off straight back and still counts, while one five units away is too far.
    GameObject* o = GameObject::Create("Guard");
    auto* npc = o->AddComponent<NpcAI>();
    EXPECT_EQ(npc->IsBehind(GetParam().point), GetParam().behind);
}

INSTANTIATE_TEST_SUITE_P(Points, Behind,
                         ::testing::Values(BehindCase{"RightBehind", {0, 0, -1}, true},
                                           BehindCase{"BehindAndAside", {0.5f, 0, -1}, true},
                                           BehindCase{"InFront", {0, 0, 1}, false},
                                           BehindCase{"AtHisSide", {1, 0, 0}, false},
                                           BehindCase{"FarBehind", {0, 0, -5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A robber on foot who saw the player across the floor, and the player stepping round behind a wall.
class Hunt : public test::NavScene {
protected:
    GameObject* player = nullptr;
    NpcAI* ai = nullptr;

    void Start(float huntRange) {
        // The wall is given twice with one centre and size: as a Box of the nav scene and as a
        // collider that blocks sight and shots. Keep the two alike, or he could see through what
        // he must walk round.
        Box("Wall", {0, 2, 0}, {1, 3, 20}, false);
        GameObject* wall = GameObject::Create("WallBody");
        wall->transform().SetPosition({0, 2, 0});
        wall->AddComponent<BoxCollider>()->SetSize({1, 3, 20});
        player = GameObject::Create("Player");
        // Both start at x = -8, on the same side of the wall and 20 apart, so he sees the player
        // and opens fire.
        player->transform().SetPosition({-8, Floor, 14});
        player->AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
        NavMeshAgent* agent = Agent("Robber", {-8, Floor, -6});
        ai = agent->gameObject().AddComponent<NpcAI>();
        ai->SeedRandom(5);
        ai->reactionTime = 0;
        ai->target = &player->transform();
        ai->huntRange = huntRange;
        ai->strafeDistance = 0;
        RunUntil([&] { return ai->shotsFired() > 0; }, 5);
        // Out of his sight, round the far side of the wall.
        player->transform().SetPosition({8, Floor, 0});
    }
    int ShotsAfter(double seconds) {
        // Shots from the opening exchange are left out, so the result tells only whether he found
        // the player again.
        const int before = ai->shotsFired();
        RunUntil([] { return false; }, seconds);
        return ai->shotsFired() - before;
    }
};

TEST_F(Hunt, AHunterWalksTheMeshToWhereThePlayerIsNowAndFightsOn) {
    // The hunt range far exceeds the size of the scene, so distance cannot end the chase.
    Start(100);
    EXPECT_GT(ShotsAfter(20), 0) << "he came round the wall into view";
    EXPECT_LT(test::FlatDistance(ai->transform().position(), player->transform().position()), 45.0f);
}

TEST_F(Hunt, ARobberWhoDoesNotHuntOnlyLooksWhereHeLastSawThePlayer) {
    Start(0);
    EXPECT_EQ(ShotsAfter(20), 0);
    // The wall's near face is at x = -0.5, so a negative x means he did not come round it.
    EXPECT_LT(ai->transform().position().x, 0.0f) << "he stayed on his side of the wall";
}
