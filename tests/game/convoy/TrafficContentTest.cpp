// The shipped traffic in the shipped town: the cars drive their loops on the roads.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/ContentLibrary.h"
#include "kits/waypoints/WaypointMover.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;
using Json = nlohmann::json;

namespace {

std::filesystem::path Content() { return test::SourceDir() / "content"; }

// Writes a cut-down content directory: the real build.json with its scene list replaced by a
// single scene, which makes that scene index 0, and copies of the folders its templates draw on.
void WriteTrafficContent(const std::filesystem::path& dir) {
    Json build = Json::parse(test::ReadFile(Content() / "build.json"));
    build["scenes"] = Json::array({"scenes/streets.json"});
    test::WriteFile(dir / "build.json", build.dump(2));
    test::WriteFile(dir / "scenes/streets.json", R"({"name": "Streets", "objects": [
        {"template": "templates/town/town.json"}, {"template": "templates/traffic/traffic.json"}]})");
    for (const char* folder :
         {"templates/town", "templates/props", "props/clips", "templates/traffic", "templates/cars", "models"}) {
        // A recursive copy creates the target folder but not its missing parents, such as props
        // above props/clips.
        std::filesystem::create_directories(dir / folder);
        std::filesystem::copy(Content() / folder, dir / folder, std::filesystem::copy_options::recursive);
    }
}

// Metres from `p` to the nearest road centre line of the town.
float FromRoad(const Json& layout, Vector3 p) {
    // With no roads the result stays infinite, so the distance check fails instead of passing on
    // an empty layout.
    float best = INFINITY;
    for (const Json& road : layout["roads"]) {
        Vector2 a{road["from"][0].get<float>(), road["from"][1].get<float>()};
        Vector2 b{road["to"][0].get<float>(), road["to"][1].get<float>()};
        Vector2 q{p.x, p.z}, ab = b - a;
        // Projects the point onto the road and clamps it to the ends. For a road from (0, 0) to
        // (10, 0) and a point at (12, 3), t is 1.2, clamped to 1, and the distance is about 3.6.
        // The two ends must differ, as the squared length is the divisor.
        float t = std::clamp(Vector2::Dot(q - a, ab) / Vector2::Dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, Vector2::Distance(q, a + ab * t));
    }
    return best;
}

class TrafficContent : public ::testing::Test {
protected:
    // The content has to be on disk before the library is opened on it. Fatal assertions cannot be
    // used in a constructor, so the outcome is kept in loaded and errors for the tests to assert.
    // The directory is declared before the engine and so outlives it.
    TrafficContent() {
        WriteTrafficContent(dir.path());
        NavMesh::SetCacheDirectory({});
        engine.SetSceneSource(std::make_unique<ContentLibrary>(dir.path()));
        LogCapture log;
        loaded = engine.LoadSceneNow(0);
        errors = log.ErrorCount() ? log.Text() : "";
    }
    test::TempDir dir;
    Engine engine;
    bool loaded = false;
    std::string errors;
};

TEST_F(TrafficContent, CarsDriveTheirLoopsOnTheRoads) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(errors.empty()) << errors;
    const Json layout = Json::parse(test::ReadFile(Content() / "templates/town/town-layout.json"));
    GameObject* cars = GameObject::Find("Traffic/Cars");
    ASSERT_TRUE(cars);
    const int count = cars->transform().childCount();
    EXPECT_GE(count, 12);
    EXPECT_LE(count, 20);

    std::vector<Vector3> last(count);
    std::vector<float> driven(count, 0), worst(count, 0);
    for (int i = 0; i < count; ++i)
        last[i] = cars->transform().GetChild(i)->position();
    // 1200 ticks of a thirtieth of a second make 40 s.
    for (int frame = 0; frame < 30 * 40; ++frame) {
        engine.Tick(1.0 / 30.0);
        for (int i = 0; i < count; ++i) {
            Vector3 p = cars->transform().GetChild(i)->position();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            // Summing the steps gives the length of the path; the distance from the start alone
            // would be near zero for a car that has just closed its loop.
            driven[i] += Vector3::Distance(p, last[i]);
            worst[i] = std::max(worst[i], FromRoad(layout, p));
            last[i] = p;
        }
    }
    for (int i = 0; i < count; ++i) {
        const std::string name = cars->transform().GetChild(i)->gameObject().name();
        // 40 s at up to 8 m/s, less the corners.
        EXPECT_GT(driven[i], 150.0f) << name;
        // The worst value is taken over all frames, so a single frame 5 m or more from a centre
        // line fails.
        EXPECT_LT(worst[i], 5.0f) << name << " left the carriageway";
        EXPECT_FALSE(cars->transform().GetChild(i)->gameObject().GetComponent<kits::waypoints::WaypointMover>()->isPaused())
            << name;
    }
}

TEST_F(TrafficContent, ACarStopsShortOfThePlayerStandingInItsLane) {
    ASSERT_TRUE(loaded);
    Transform* car = GameObject::Find("Traffic/Cars")->transform().GetChild(0);
    engine.RunFor(1);
    // Someone steps into the lane 15 m ahead of the car's nose.
    GameObject* player = GameObject::Create("Player");
    player->SetLayer(engine.NameToLayer("Player"));
    // Half the collider's length, taken as the distance from the car's position to its nose. With
    // a length of 4 m the player's centre is put 2 + 15 = 17 m ahead.
    const float nose = car->gameObject().GetComponentInChildren<BoxCollider>()->size().z / 2;
    player->transform().SetPosition(car->position() + car->forward() * (nose + 15));
    player->AddComponent<BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
    // Kinematic, so the player neither falls nor gets pushed along.
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    engine.RunFor(6);
    auto* mover = car->gameObject().GetComponent<kits::waypoints::WaypointMover>();
    EXPECT_TRUE(mover->isPaused());
    // Measured from the nose to the player's centre, not to the near side of its box.
    const float gap = Vector3::Distance(car->position(), player->transform().position()) - nose;
    EXPECT_GT(gap, 1.0f) << "it stops before it reaches the player";
    EXPECT_LT(gap, 12.0f);
}

} // namespace
