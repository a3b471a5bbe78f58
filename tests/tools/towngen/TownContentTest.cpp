// The committed town as the game loads it: real renderers, colliders and navigation sources.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/serialize/ContentLibrary.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

using namespace engine;
using Json = nlohmann::json;

namespace {

std::filesystem::path Content() { return test::SourceDir() / "content"; }

// A content folder with the project's build settings, the town and its models, and one scene that
// places it.
void WriteTownContent(const std::filesystem::path& dir) {
    Json build = Json::parse(test::ReadFile(Content() / "build.json"));
    // With a single scene listed, the town has build index 0, which the fixture loads.
    build["scenes"] = Json::array({"scenes/town.json"});
    test::WriteFile(dir / "build.json", build.dump(2));
    test::WriteFile(dir / "scenes/town.json",
                    R"({"name": "Town", "objects": [{"template": "templates/town/town.json"}]})");
    std::filesystem::create_directories(dir / "templates");
    std::filesystem::copy(Content() / "templates/town", dir / "templates/town",
                          std::filesystem::copy_options::recursive);
    // The buildings' shared pieces, and the props the town places (the pond's boat and quad bike, the
    // bank's doors and their swing).
    std::filesystem::create_directories(dir / "models");
    // A recursive copy makes the target folder but not its parents, so `models` and `props` must
    // exist before the loop; `templates` was made above.
    std::filesystem::create_directories(dir / "props");
    for (const char* folder : {"models/town", "models/props", "templates/props", "props/clips"})
        std::filesystem::copy(Content() / folder, dir / folder, std::filesystem::copy_options::recursive);
}

// Reads the first three elements as x, y and z; the JSON library throws if one is not a number.
Vector3 ToVector(const Json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned. An empty prefix matches everything.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// World box of a box collider, from its object's pose.
Bounds WorldBox(const BoxCollider& box) {
    Matrix4x4 m = box.gameObject().transform().localToWorldMatrix();
    Vector3 half = box.size() * 0.5f;
    // Starting from the box's own centre, not a default box, keeps the world origin out of the
    // result.
    Bounds out{m.MultiplyPoint(box.center()), {}};
    // The three bits of `corner` pick the sign on each axis: 5 is binary 101, giving +x, -y, +z.
    // All eight are needed because a turned object can have any of them outermost. The result is
    // aligned to the axes, so a 2 by 2 box turned 45 degrees about y becomes about 2.83 wide.
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 local =
            box.center() + Vector3((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                                   (corner & 4) ? half.z : -half.z);
        out.Encapsulate(m.MultiplyPoint(local));
    }
    return out;
}

// Compares plan areas only and ignores height. The margin of 0.001 lets neighbours touch: one box
// ending at x = 10 and another starting there do not overlap, as 10.001 < 10 is false.
bool OverlapXZ(const Bounds& a, const Bounds& b) {
    const float e = 1e-3f;
    return a.Min().x + e < b.Max().x && b.Min().x + e < a.Max().x && a.Min().z + e < b.Max().z &&
           b.Min().z + e < a.Max().z;
}

TEST(TownContent, ValidatesWithTheRealComponents) {
    test::TempDir dir;
    WriteTownContent(dir.path());
    std::vector<std::string> errors = ContentLibrary::Validate(dir.path());
    // The messages are joined so that one failed check shows them all.
    std::string all;
    for (const auto& e : errors)
        all += e + "\n";
    EXPECT_TRUE(errors.empty()) << all;
}

// Loads the town once for the whole suite and shares the engine through static members, because
// loading is too much to repeat per test. Changes made by one test stay for the next: the boat
// test, for one, moves the simulation on by 11 seconds. A new test should not count on the state
// at load time for things that move.
class LoadedTown : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();
        WriteTownContent(dir_->path());
        layout_ = Json::parse(test::ReadFile(Content() / "templates/town/town-layout.json"));
        engine_ = std::make_unique<Engine>();
        NavMesh::SetCacheDirectory({}); // build afresh, and leave no files behind
        engine_->SetSceneSource(std::make_unique<ContentLibrary>(dir_->path()));
        // The capture must exist before the load to catch what it logs. The outcome is only stored
        // here, and LoadsWithoutErrors reports it.
        LogCapture log;
        loaded_ = engine_->LoadSceneNow(0);
        // Text is kept only if an error was logged, so a load with nothing worse than warnings
        // leaves this empty.
        loadErrors_ = log.ErrorCount() ? log.Text() : "";
    }
    static void TearDownTestSuite() {
        // The engine goes first, since its content library was opened on the folder that dir_
        // deletes.
        engine_.reset();
        dir_.reset();
    }

    // Direct children in their order in the hierarchy. An unknown path gives an empty list, so
    // callers must check the count or their loops would pass without testing anything.
    static std::vector<GameObject*> Children(const std::string& path) {
        std::vector<GameObject*> out;
        GameObject* parent = GameObject::Find(path);
        if (!parent) return out;
        for (int i = 0; i < parent->transform().childCount(); ++i)
            out.push_back(&parent->transform().GetChild(i)->gameObject());
        return out;
    }

    // What is straight below `p` (from `above` metres up), not counting triggers.
    static bool Below(Vector3 p, float above, RaycastHit& hit) {
        // The ray's length grows with its starting height, so it reaches 10 m below `p` whatever
        // `above` is: with 5 it starts 5 m up and runs 15 m.
        return Physics::Raycast(p + Vector3(0, above, 0), Vector3::Down(), hit, above + 10,
                                LayerMask::DefaultRaycastLayers(), QueryTriggerInteraction::Ignore);
    }

    static inline std::unique_ptr<test::TempDir> dir_;
    static inline std::unique_ptr<Engine> engine_;
    static inline Json layout_;
    static inline bool loaded_ = false;
    static inline std::string loadErrors_;
};

TEST_F(LoadedTown, LoadsWithoutErrors) {
    EXPECT_TRUE(loaded_);
    EXPECT_EQ(loadErrors_, "");
    for (const char* group : {"Town/Roads", "Town/Blocks", "Town/Bank", "Town/ParkingLot",
                              "Town/StreetLights", "Town/VanRoute", "Town/Spawns", "Town/Ground"})
        EXPECT_TRUE(GameObject::Find(group)) << group;
    // Finding the groups does not show that they are filled; the count catches a town whose pieces
    // did not load.
    EXPECT_GT(engine_->FindObjectsOfType<MeshRenderer>().size(), 1000u);
}

TEST_F(LoadedTown, VanRouteIsTriggersOnTheRoadInDrivingOrder) {
    std::vector<GameObject*> route = Children("Town/VanRoute");
    const Json& expected = layout_["route"];
    // This must stop the test on a mismatch, because the loop uses the same index in both lists.
    ASSERT_EQ(route.size(), expected.size());
    ASSERT_GE(route.size(), 8u);
    for (size_t i = 0; i < route.size(); ++i) {
        GameObject& w = *route[i];
        EXPECT_EQ(w.name(), "Waypoint " + std::to_string(i + 1));
        EXPECT_EQ(w.tag(), "VanWaypoint");
        auto* box = w.GetComponent<BoxCollider>();
        ASSERT_TRUE(box) << w.name();
        // Route markers lie on the road, so a solid box would block it; being triggers also keeps
        // them out of the downward rays below.
        EXPECT_TRUE(box->isTrigger()) << w.name();
        Vector3 at = w.transform().position();
        EXPECT_LT(Vector3::Distance(at, ToVector(expected[i]["position"])), 0.01f) << w.name();
    }
    // Every leg, the last one back to the start included, is road all the way.
    for (size_t i = 0; i < route.size(); ++i) {
        Vector3 a = route[i]->transform().position();
        Vector3 b = route[(i + 1) % route.size()]->transform().position();
        EXPECT_LE(Vector3::Distance(a, b), 30.0f);
        // The end of a leg, t = 1, is left out because it is the start of the next one. On a leg
        // of the full 30 m the samples are 7.5 m apart.
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f}) {
            RaycastHit hit;
            // Starting 30 m up means that a roof or another solid collider over the leg is hit
            // before the road and fails the path check.
            ASSERT_TRUE(Below(Vector3::Lerp(a, b, t), 30, hit)) << route[i]->name();
            std::string what = hit.gameObject()->Path();
            // The outer pavement is kept under the roads group, so the prefix alone would accept
            // it.
            EXPECT_TRUE(StartsWith(what, "Town/Roads/") && !StartsWith(what, "Town/Roads/Outer Pavement"))
                << "leg from " << route[i]->name() << " is over " << what;
            EXPECT_NEAR(hit.point.y, 0.0f, 0.01f) << what;
        }
    }
}

TEST_F(LoadedTown, SpawnPointsStandOnRoadsOrPavementsWithRoomAround) {
    std::vector<GameObject*> spawns = Children("Town/Spawns");
    ASSERT_EQ(spawns.size(), layout_["spawns"].size());
    for (GameObject* s : spawns) {
        Vector3 p = s->transform().position();
        RaycastHit hit;
        // The ray starts 5 m up, so anything solid hanging lower than that over the point is hit
        // first and fails the checks on name and height.
        ASSERT_TRUE(Below(p, 5, hit)) << s->name();
        std::string what = hit.gameObject()->Path();
        const std::string& name = hit.gameObject()->name();
        bool road = StartsWith(what, "Town/Roads/") || StartsWith(what, "Town/ParkingLot/");
        // Buildings share the blocks group with the pavements, so here the object's name has to
        // decide as well.
        bool pavement = StartsWith(what, "Town/Blocks/") &&
                        (StartsWith(name, "Kerb") || StartsWith(name, "Pavement") || name == "Forecourt");
        EXPECT_TRUE(road || pavement) << s->name() << " stands on " << what;
        EXPECT_NEAR(hit.point.y, p.y, 0.01f) << s->name();
        // The sphere spans 0.6 to 1.6 m above the point, high enough not to touch the ground it
        // stands on.
        EXPECT_FALSE(Physics::CheckSphere(p + Vector3(0, 1.1f, 0), 0.5f, LayerMask::DefaultRaycastLayers(),
                                          QueryTriggerInteraction::Ignore))
            << "no room to stand at " << s->name();
    }
}

TEST_F(LoadedTown, BuildingsKeepOffRoadsPavementsAndEachOther) {
    // Keyed by the building's path, so the several colliders of one building are grouped and not
    // tested against each other.
    std::map<std::string, std::vector<Bounds>> buildings; // by building
    std::vector<std::pair<std::string, Bounds>> ground;   // roads and pavements
    for (BoxCollider* box : engine_->FindObjectsOfType<BoxCollider>()) {
        if (box->isTrigger()) continue;
        GameObject& o = box->gameObject();
        std::string path = o.Path();
        // Building colliders sit on the building's root or, for the bank, on its parts.
        for (Transform* t = &o.transform(); t; t = t->parent()) {
            const std::string& n = t->gameObject().name();
            if (StartsWith(n, "Building ") || n == "Bank Building") {
                buildings[t->gameObject().Path()].push_back(WorldBox(*box));
                break;
            }
        }
        bool road = o.transform().parent() && o.transform().parent()->gameObject().Path() == "Town/Roads";
        bool pavement =
            StartsWith(o.name(), "Kerb") || StartsWith(o.name(), "Pavement") || o.name() == "Forecourt";
        if (road || pavement) ground.push_back({path, WorldBox(*box)});
    }
    // These minimums guard the naming rules above: if a rename stopped objects from matching, the
    // lists would be empty and the overlap loops would pass.
    ASSERT_GE(buildings.size(), 40u);
    ASSERT_GE(ground.size(), 300u);
    float lowest = 1e9f, highest = 0;
    for (auto it = buildings.begin(); it != buildings.end(); ++it) {
        for (const Bounds& b : it->second) {
            lowest = std::min(lowest, b.Max().y);
            highest = std::max(highest, b.Max().y);
            for (const auto& [what, g] : ground)
                EXPECT_FALSE(OverlapXZ(b, g)) << it->first << " overlaps " << what;
            // Starting after the current building tests each pair once and never a building
            // against itself.
            for (auto other = std::next(it); other != buildings.end(); ++other)
                for (const Bounds& c : other->second)
                    EXPECT_FALSE(OverlapXZ(b, c)) << it->first << " overlaps " << other->first;
        }
    }
    EXPECT_GT(highest - lowest, 15.0f);
}

TEST_F(LoadedTown, NavMeshJoinsTheRouteAndTheSpawns) {
    ASSERT_TRUE(NavMesh::Bake());
    Vector3 start = ToVector(layout_["route"][0]["position"]);
    for (const Json& s : layout_["spawns"]) {
        Vector3 p = ToVector(s["position"]);
        NavMeshHit hit;
        // The spawn is first moved to the nearest point of the mesh within 1 m, and the path is
        // asked for to that point rather than to the spawn itself.
        ASSERT_TRUE(NavMesh::SamplePosition(p, hit, 1.0f)) << s["name"];
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath(start, hit.position, NavMesh::AllAreas, path)) << s["name"];
        // A partial path ends short of its goal, so the status must be complete for the spawn to
        // count as reachable.
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << s["name"];
    }
}

// The park's rowing boat, dropped just above the pond, comes to rest afloat: upright, its keel clear
// of the lawn under the water and its gunwale above the water line; the water's texture drifts.
TEST_F(LoadedTown, TheBoatFloatsOnThePondWhoseWaterFlows) {
    GameObject* boat = GameObject::Find("Rowing Boat");
    ASSERT_TRUE(boat);
    Transform* pond = boat->transform().parent();
    ASSERT_TRUE(pond);
    Transform* water = pond->Find("Water");
    ASSERT_TRUE(water);
    auto* surface = water->gameObject().GetComponent<MeshRenderer>();
    ASSERT_TRUE(surface);
    // Half the vertical scale above the centre is the top face, which holds for a mesh one unit
    // high: a centre at 0.1 with scale 0.2 puts the water line at 0.2.
    const float waterLine = water->position().y + water->lossyScale().y * 0.5f;
    const float lawn = pond->position().y;
    // Gives the boat time to drop and settle; the checks below are about rest, not the fall.
    engine_->RunFor(10.0);
    // The boat's origin is taken as its keel and a height of 0.5 m above it as the gunwale, so the
    // water line must lie between the two.
    const Vector3 keel = boat->transform().position();
    EXPECT_GT(keel.y, lawn + 0.05f) << "aground";
    EXPECT_LT(keel.y, waterLine) << "riding on top of the water";
    EXPECT_GT(keel.y + 0.5f, waterLine) << "swamped";
    // The vertical part of the up direction is the cosine of the tilt: 0.95 allows about 18
    // degrees.
    EXPECT_GT(boat->transform().up().y, 0.95f) << "capsized";
    EXPECT_LT(boat->GetComponent<Rigidbody>()->velocity().Magnitude(), 0.3f) << "still bobbing hard";
    // Read after settling and again a second later, so the test needs movement, not a particular
    // speed or direction.
    Vector2 before = surface->material()->GetTextureOffset("_MainTex");
    engine_->RunFor(1.0);
    EXPECT_NE(surface->material()->GetTextureOffset("_MainTex"), before) << "the water stands still";
}

} // namespace
