/*
 * Plays free mode wave by wave and checks where robbers appear, when the next wave starts and what
 * is left behind. World builds the scene under an inactive root, so a test can still change the
 * controller; activating the root spawns the first wave at once. Wave reads the robbers of the
 * current environment and KillAll brings them down, which moves the controller on to another
 * environment. The parameterised test repeats this for robbers that die in different ways, and the
 * last test follows the HUD pointer through the same hand-over.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Joint.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/OpenWorldController.h"
#include "kits/indicator/OffScreenIndicator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// Builds a template in memory, so no file is needed. The name is pasted into the JSON without
// escaping and must therefore hold no quotes or backslashes. It also becomes the name of the
// spawned robber, which the template order test reads back.
engine::Template RobberTemplate(const std::string& name) {
    auto data = std::make_shared<const nlohmann::json>(nlohmann::json::parse(
        R"({"object": {"name": ")" + name + R"(", "components": [{"type": "EnemyVehicleCharacterDamage"}]}})"));
    return engine::Template("test/" + name + ".json", data);
}

// Free mode's root: child 0 unused, child 1 the environments with their spawn points, child 2 one
// task per environment.
class OpenWorldTest : public ::testing::Test {
protected:
    // Declared before the engine so that they are destroyed after it: the directories outlive
    // whatever the engine still holds when it shuts down.
    test::TempDir content, prefs;
    Engine engine;
    GameObject* root = nullptr;

    OpenWorldTest() {
        engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
        // Preferences go to a temporary directory, so the best wave written by one test can't be
        // seen by another.
        Prefs::Open(prefs.path());
        auto* scene = GameObject::Create("SceneController")->AddComponent<game::SceneController>();
        scene->modeNumber = 1;
    }
    // The body of a destructor runs before the members are destroyed, so preferences are closed
    // while their directory still exists.
    ~OpenWorldTest() override { Prefs::Close(); }

    // Takes one number per environment, the count of its spawn points. For example {2, 0, 2} gives
    // environments at x = 0, 50 and 100, with points at x = 0 and 3 within the first and last and
    // none in the middle one.
    game::OpenWorldController* World(std::vector<int> spawnPoints, std::vector<std::string> templates,
                                     uint32_t seed = 3) {
        root = GameObject::Create("Free");
        root->SetActive(false);
        // Creation order sets the child indices. This object holds index 0, so that the
        // environments land at 1 and the tasks at 2.
        GameObject::Create("Player Start", &root->transform());
        GameObject* envs = GameObject::Create("Environments", &root->transform());
        GameObject* tasks = GameObject::Create("Tasks", &root->transform());
        for (size_t e = 0; e < spawnPoints.size(); ++e) {
            GameObject* env = GameObject::Create("Env " + std::to_string(e), &envs->transform());
            env->transform().SetPosition({float(e) * 50, 0, 0});
            for (int p = 0; p < spawnPoints[e]; ++p)
                GameObject::Create("Point " + std::to_string(p), &env->transform())
                    ->transform()
                    .SetLocalPosition({float(p) * 3, 0, 0});
            GameObject::Create("Task " + std::to_string(e), &tasks->transform());
        }
        auto* world = root->AddComponent<game::OpenWorldController>();
        for (const std::string& t : templates)
            world->enemyTemplates.push_back(RobberTemplate(t));
        // Has to come before the root is activated, since activation already draws the size and
        // starting point of the first wave. The fixed seed makes those draws repeatable.
        world->SeedRandom(seed);
        return world;
    }
    // Copies the pointers out of the environment that envNo names at this moment. Killing the last
    // robber changes envNo, so a test that needs the old wave afterwards must take its copy first.
    static std::vector<GameObject*> Wave(game::OpenWorldController* w) {
        std::vector<GameObject*> out;
        for (const auto& e : w->openWorldEnvironments[static_cast<size_t>(w->envNo)].enemies)
            out.push_back(e.get());
        return out;
    }
    static void KillAll(game::OpenWorldController* w) {
        // The range expression is evaluated once, so the loop keeps to the old wave even when the
        // last kill makes the controller spawn a new one.
        for (GameObject* robber : Wave(w))
            robber->GetComponent<game::EnemyVehicleCharacterDamage>()->ApplyDamage(1000);
    }
    void Step(int n = 1) { engine.RunFrames(n, 0.02); }
};

TEST_F(OpenWorldTest, WavesGoRoundTheEnvironmentsInTurnAndKeepTheirSize) {
    game::OpenWorldController* w = World({3, 3, 3}, {"A"});
    root->SetActive(true);
    std::vector<int> order;
    for (int i = 0; i < 7; ++i) {
        order.push_back(w->envNo);
        const size_t size = Wave(w).size();
        EXPECT_GE(size, 2u);
        EXPECT_LE(size, 4u);
        KillAll(w);
        Step();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    // The first wave is number 1 and each of the seven clearances starts another: 1 + 7 = 8.
    EXPECT_EQ(w->wave(), 8);
    EXPECT_EQ(Prefs::GetInt(game::PrefKeys::FreeModeBestWave), 8);
}

TEST_F(OpenWorldTest, TemplatesAreUsedInTurnStartingWithTheSecond) {
    game::OpenWorldController* w = World({4}, {"A", "B", "C"});
    root->SetActive(true);
    std::string names;
    for (GameObject* r : Wave(w))
        names += r->name();
    // The wave may hold two to four robbers, so the expected run is cut to its size: BC, BCA or
    // BCAB. This works because every template name is a single letter.
    const std::string expected = std::string("BCAB").substr(0, names.size());
    EXPECT_EQ(names, expected);
}

TEST_F(OpenWorldTest, RobbersShareSpawnPointsRoundFromARandomStart) {
    game::OpenWorldController* w = World({3}, {"A"});
    root->SetActive(true);
    std::vector<GameObject*> wave = Wave(w);
    ASSERT_GE(wave.size(), 2u);
    const std::string first = wave[0]->transform().parent()->gameObject().name();
    // The start is random, so it is read from the digit that ends the first robber's parent name.
    // With three points and a start of 2, four robbers stand at 2, 0, 1 and 2.
    const int start = first.back() - '0';
    for (size_t i = 0; i < wave.size(); ++i)
        EXPECT_EQ(wave[i]->transform().parent()->gameObject().name(), "Point " + std::to_string((start + int(i)) % 3));
}

TEST_F(OpenWorldTest, TheNextWaveComesOnlyWhenTheLastRobberIsDown) {
    game::OpenWorldController* w = World({2, 2}, {"A"});
    root->SetActive(true);
    std::vector<GameObject*> wave = Wave(w);
    // Leaves out the last robber. No frame is run before the checks that follow, so the change of
    // environment has to happen inside the final ApplyDamage call.
    for (size_t i = 0; i + 1 < wave.size(); ++i)
        wave[i]->GetComponent<game::EnemyVehicleCharacterDamage>()->ApplyDamage(1000);
    EXPECT_EQ(w->envNo, 0) << "one still stands";
    wave.back()->GetComponent<game::EnemyVehicleCharacterDamage>()->ApplyDamage(1000);
    EXPECT_EQ(w->envNo, 1);
    EXPECT_EQ(w->robbersDown(), static_cast<int>(wave.size()));
}

// The two ways a robber goes down: his figure swapped for a body, or the figure itself gone limp.
struct DeathPath {
    const char* name;
    const char* robber; // the robber's template
    bool bodySwap;
};

// Lets GoogleTest print the case by name in a failure message instead of dumping the bytes of the
// struct.
void PrintTo(const DeathPath& path, std::ostream* os) { *os << path.name; }

class WaveAfterDeath : public OpenWorldTest, public ::testing::WithParamInterface<DeathPath> {};

TEST_P(WaveAfterDeath, TheNextEnvironmentWaitsForTheLastRobber) {
    // Both files must exist before the robber is loaded, because the BodySwap robber refers to the
    // body by path. The other cases leave the body unused.
    test::WriteFile(content.path() / "test/body.json", R"({"object": {"name": "Body"}})");
    test::WriteFile(content.path() / "test/robber.json", GetParam().robber);
    ContentLibrary library(content.path());
    std::vector<std::string> errors;
    ReadContext ctx("robber", &errors, &library);
    game::OpenWorldController* w = World({2, 3}, {});
    w->enemyTemplates.push_back(library.LoadTemplate("test/robber.json", ctx));
    ASSERT_TRUE(w->enemyTemplates.back()) << (errors.empty() ? "" : errors.front());
    root->SetActive(true);
    Step();
    int down = 0;
    // Going 0, 1, 0 also covers a return to an environment that still has a past fight behind it.
    for (int env : {0, 1, 0}) {
        ASSERT_EQ(w->envNo, env);
        std::vector<GameObject*> wave = Wave(w);
        ASSERT_GE(wave.size(), 2u);
        for (size_t i = 0; i < wave.size(); ++i) {
            auto* health = wave[i]->GetComponent<game::EnemyVehicleCharacterDamage>();
            health->ApplyDamage(1000);
            ++down;
            EXPECT_EQ(health->dead != nullptr, GetParam().bodySwap) << "a body in his place";
            EXPECT_EQ(health->ragdollActive, !GetParam().bodySwap) << "gone limp";
            if (i + 1 < wave.size()) {
                EXPECT_EQ(w->envNo, env) << "one still stands";
            }
            // A Ref turns false once its object is destroyed, so the joints are looked at only if
            // the fallen robber is still there after two frames. The raw pointer could not tell.
            Ref<GameObject> fallen(wave[i]);
            Step(2);
            if (fallen)
                for (Joint* j : fallen->GetComponentsInChildren<Joint>())
                    EXPECT_TRUE(j->IsActive()) << "the limp parts hold together";
        }
        EXPECT_EQ(w->robbersDown(), down);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Robbers, WaveAfterDeath,
    ::testing::Values(
        DeathPath{"BodySwap",
                  R"({"object": {"name": "Swap", "components": [{"type": "EnemyVehicleCharacterDamage",
                      "fields": {"deadReplacement": "test/body.json"}}]}})",
                  true},
        DeathPath{"Ragdoll", R"({"object": {"name": "Limp", "children": [
                      {"name": "Chest", "transform": {"position": [0, 1.2, 0]}, "components": [
                        {"type": "SphereCollider", "fields": {"radius": 0.25}}, {"type": "Rigidbody"}]},
                      {"name": "Legs", "transform": {"position": [0, 0.5, 0]}, "components": [
                        {"type": "SphereCollider", "fields": {"radius": 0.3}}, {"type": "Rigidbody"}]}],
                    "components": [{"type": "EnemyVehicleCharacterDamage"}]}})",
                  false},
        DeathPath{"JointedRagdoll", R"({"object": {"name": "Jointed", "children": [
                      {"name": "Chest", "id": "chest", "transform": {"position": [0, 1.2, 0]}, "components": [
                        {"type": "BoxCollider", "fields": {"size": [0.4, 0.5, 0.25]}},
                        {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
                      {"name": "Legs", "transform": {"position": [0, 0.9, 0]}, "components": [
                        {"type": "BoxCollider", "fields": {"center": [0, -0.45, 0], "size": [0.3, 0.9, 0.2]}},
                        {"type": "Rigidbody", "fields": {"isKinematic": true}},
                        {"type": "ConeTwistJoint", "fields": {"connectedBody": {"ref": "chest", "component": "Rigidbody"},
                          "axis": [0, -1, 0], "swingSpan1": 60, "swingSpan2": 30, "twistSpan": 10}}]}],
                    "components": [{"type": "EnemyVehicleCharacterDamage"}]}})",
                  false}),
    [](const ::testing::TestParamInfo<DeathPath>& info) { return std::string(info.param.name); });

TEST_F(OpenWorldTest, AnEnvironmentWithoutSpawnPointsIsPassedOver) {
    game::OpenWorldController* w = World({2, 0, 2}, {"A"});
    root->SetActive(true);
    KillAll(w);
    EXPECT_EQ(w->envNo, 2);
}

// Covers both ways of having nothing to spawn: no spawn points in any environment, and no
// templates. The wave number stays 0, and activation has to return although passing over empty
// environments would never find a usable one.
TEST_F(OpenWorldTest, NothingToSpawnIsAnErrorNotAHang) {
    game::OpenWorldController* w = World({0, 0}, {"A"});
    root->SetActive(true);
    EXPECT_EQ(w->wave(), 0);
    // World points root at the new hierarchy, so the second activation applies to this controller
    // and not to the first.
    game::OpenWorldController* none = World({2}, {});
    root->SetActive(true);
    EXPECT_EQ(none->wave(), 0);
}

TEST_F(OpenWorldTest, OldBodiesAreClearedAwayAtTheCap) {
    game::OpenWorldController* w = World({4, 4}, {"A"});
    w->maxBodies = 3;
    root->SetActive(true);
    // Refs rather than pointers, since most of these bodies are destroyed during the test. Four
    // waves of at least two robbers leave eight or more fallen, of which exactly three may remain.
    std::vector<Ref<GameObject>> fallen;
    for (int i = 0; i < 4; ++i) {
        for (GameObject* r : Wave(w))
            fallen.emplace_back(r);
        KillAll(w);
        Step();
        EXPECT_LE(w->bodiesKept(), 3);
    }
    int lying = 0;
    for (const auto& b : fallen)
        lying += static_cast<bool>(b);
    EXPECT_EQ(lying, 3);
}

} // namespace

namespace {

// The HUD points at the task of the environment the wave fights in, and only that one.
TEST_F(OpenWorldTest, TheHudPointsAtTheEnvironmentOfTheWave) {
    game::OpenWorldController* w = World({2, 2}, {"A"});
    auto* pointers = GameObject::Create("Pointers")->AddComponent<kits::indicator::OffScreenIndicator>();
    // A style is an index into the indicators, so the list is given two entries for style 1 to be
    // valid.
    pointers->indicators.resize(2);
    w->m_OffScreenIndicator = pointers;
    w->envPointerStyle = 1;
    Transform* tasks = root->transform().GetChild(2);
    root->SetActive(true);
    EXPECT_TRUE(pointers->HasIndicator(tasks->GetChild(0)));
    EXPECT_EQ(pointers->StyleOf(tasks->GetChild(0)), 1);
    // The pointer moves within the kill itself, as no frame is run before the checks.
    KillAll(w);
    EXPECT_FALSE(pointers->HasIndicator(tasks->GetChild(0))) << "the last fight's pointer goes";
    EXPECT_TRUE(pointers->HasIndicator(tasks->GetChild(1)));
    root->SetActive(false);
    EXPECT_EQ(pointers->TargetCount(), 0) << "leaving free mode takes its pointer away";
}

} // namespace
