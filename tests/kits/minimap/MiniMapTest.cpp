/*
 * Checks how the map turns world positions into map positions and which quads it draws for its
 * areas, items, target arrow and route. World x becomes map x and world z becomes map y, both
 * relative to the followed target. The fixture sets the scale to one pixel per metre with the
 * centre at pixel (300, 200), so expected pixels can be worked out by hand. Since the drawn frame
 * holds only coloured quads, the tests give the things they look for a colour of their own and
 * filter by it.
 */
#include "kits/minimap/MiniMap.h"

#include "engine/core/Engine.h"
#include "kits/minimap/MiniMapItem.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace kits::minimap;

namespace {

// A 200 x 100 map showing 50 m to its nearer edge: one metre is one local unit.
class Map : public ::testing::Test {
protected:
    // Half the shorter side is 50 units for 50 m, hence one unit per metre. The map covers pixels
    // 200 to 400 across and 150 to 250 down. Map y points up and pixel y down, so map (x, y) lands
    // on pixel (300 + x, 200 - y).
    Map() {
        map = GameObject::Create("Map")->AddComponent<MiniMap>();
        map->viewRadius = 50;
        player = GameObject::Create("Player");
        map->SetTarget(player);
        draw.local = {-100, -50, 200, 100};
        draw.origin = {300, 200};
        draw.scale = {1, 1};
        draw.color = map->color;
    }
    MiniMapItem* Item(const char* name, Vector3 at, Color c) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        auto* item = o->AddComponent<MiniMapItem>();
        item->color = c;
        return item;
    }
    // Quads of one colour from a fresh draw.
    std::vector<Rect> Drawn(Color c) {
        // A new frame for each call keeps quads of an earlier draw out of the result.
        UIFrame frame;
        map->Populate(draw, frame);
        std::vector<Rect> out;
        for (const Quad2D& q : frame.quads)
            if (q.color == c) out.push_back(q.rect);
        return out;
    }
    // An empty list gives an infinite corner and a width of minus infinity, so the
    // near-comparisons made on it fail instead of passing by accident.
    static Rect Bounds(const std::vector<Rect>& rects) {
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const Rect& r : rects) {
            x0 = std::min(x0, r.x);
            y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.xMax());
            y1 = std::max(y1, r.yMax());
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Engine engine;
    MiniMap* map = nullptr;
    GameObject* player = nullptr;
    GraphicDraw draw;
};

TEST_F(Map, PlacesTheWorldAroundTheFollowedTargetNorthUp) {
    // Away from the origin, so a map that forgot to subtract the target would fail: x = 30 must
    // give 30 - 10 = 20.
    player->transform().SetPosition({10, 3, 20});
    struct Case {
        const char* name;
        Vector3 world;
        Vector2 map;
    } cases[] = {
        {"the target itself is the centre", {10, 3, 20}, {0, 0}},
        {"height does not matter", {10, 90, 20}, {0, 0}},
        {"east is right", {30, 0, 20}, {20, 0}},
        {"north is up", {10, 0, 45}, {0, 25}},
        {"south-west", {0, 0, 0}, {-10, -20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2 p = map->WorldToMap(c.world, draw.local);
        EXPECT_NEAR(p.x, c.map.x, 1e-3f);
        EXPECT_NEAR(p.y, c.map.y, 1e-3f);
    }
}

// The message finds the method by the text of its name, so renaming SetTarget has to keep that
// name reachable.
TEST_F(Map, FollowsWhatItIsToldToFollow) {
    GameObject* van = GameObject::Create("Van");
    van->transform().SetPosition({100, 0, 0});
    // The roster points it at the player by message.
    map->gameObject().SendMessage("SetTarget", Value(static_cast<Object*>(van)));
    EXPECT_EQ(map->followed(), van);
    EXPECT_NEAR(map->WorldToMap({100, 0, 0}, draw.local).x, 0, 1e-3f);
    map->SetTarget(nullptr);
    EXPECT_EQ(map->followed(), nullptr);
}

TEST_F(Map, ReadsTheFootprintsOfItsAreas) {
    GameObject* roads = GameObject::Create("Roads");
    // A 12 m wide street running east-west: a unit box turned 90 degrees, 64 m long.
    GameObject* street = GameObject::Create("Street", &roads->transform());
    street->transform().SetPosition({20, -0.15f, -10});
    street->transform().SetEulerAngles({0, 90, 0});
    // After the quarter turn the 64 m side lies along world x and the 12 m side along world z.
    // Around (20, -10) that covers x from -12 to 52 and z from -16 to -4; the rectangle's y holds
    // world z. The object has no mesh, so its transform alone supplies the footprint.
    street->transform().SetLocalScale({12, 0.3f, 64});
    GameObject* hidden = GameObject::Create("Closed", &roads->transform());
    hidden->SetActive(false);
    map->areas.push_back({&roads->transform(), Color::Gray()});
    map->Refresh();
    // The inactive child is left out, and the parent that only groups the streets adds no
    // footprint of its own.
    ASSERT_EQ(map->footprints().size(), 1u);
    Rect g = map->footprints()[0].ground;
    EXPECT_NEAR(g.x, 20 - 32, 1e-3f);
    EXPECT_NEAR(g.width, 64, 1e-3f);
    EXPECT_NEAR(g.y, -10 - 6, 1e-3f);
    EXPECT_NEAR(g.height, 12, 1e-3f);
}

TEST_F(Map, DrawsAreasClippedToTheMap) {
    GameObject* roads = GameObject::Create("Roads");
    GameObject* street = GameObject::Create("Street", &roads->transform());
    street->transform().SetLocalScale({500, 1, 10});
    map->areas.push_back({&roads->transform(), Color::Gray()});
    map->Refresh();
    auto drawn = Drawn(Color::Gray());
    ASSERT_EQ(drawn.size(), 1u);
    // 500 m long, cut to the map's 200 units; 10 m wide around the centre (pixel 200).
    EXPECT_EQ(drawn[0], Rect(200, 195, 200, 10));
}

TEST_F(Map, ItemsShowInRangeAndHiddenItemsDoNot) {
    const Color red = Color::Red(), blue = Color::Blue(), green = Color::Green();
    MiniMapItem* near = Item("Robber", {30, 0, 10}, red);
    // The map reaches 100 m to each side, so 300 m is out of range and the item is dropped, not
    // pinned to the edge.
    MiniMapItem* far = Item("Far robber", {300, 0, 0}, blue);
    // Well within range, so only the call below keeps it off the map.
    MiniMapItem* hidden = Item("Crashed", {-20, 0, 0}, green);
    hidden->HideItem();
    (void)far;
    auto drawn = Drawn(red);
    ASSERT_FALSE(drawn.empty());
    // At map (30, 10): pixel (330, 190).
    Rect b = Bounds(drawn);
    EXPECT_NEAR(b.center().x, 330, 0.5f);
    EXPECT_NEAR(b.center().y, 190, 0.5f);
    EXPECT_NEAR(b.width, near->size, 0.5f);
    EXPECT_TRUE(Drawn(blue).empty());
    EXPECT_TRUE(Drawn(green).empty());
    hidden->ShowItem();
    EXPECT_FALSE(Drawn(green).empty());
}

TEST_F(Map, ItemsOfInactiveObjectsAreNotDrawn) {
    MiniMapItem* icon = Item("Icon", {0, 0, 10}, Color::Red());
    icon->gameObject().SetActive(false);
    EXPECT_TRUE(Drawn(Color::Red()).empty());
    icon->gameObject().SetActive(true);
    EXPECT_FALSE(Drawn(Color::Red()).empty());
    engine::Destroy(&icon->gameObject());
    engine.RunFrames(1);
    EXPECT_TRUE(Drawn(Color::Red()).empty());
}

TEST_F(Map, AnItemKeptInViewWaitsAtTheEdgeTowardIt) {
    MiniMapItem* goal = Item("Destination", {1000, 0, 0}, Color::Yellow());
    goal->keepInView = true;
    goal->size = 10;
    // The marker's outer side meets the map edge, not its centre, so its size has to be taken into
    // account when it is held back.
    Rect b = Bounds(Drawn(Color::Yellow()));
    // Right edge of the map (pixel 400), level with the centre.
    EXPECT_NEAR(b.xMax(), 400, 0.5f);
    EXPECT_NEAR(b.center().y, 200, 0.5f);
}

TEST_F(Map, TheTargetArrowPointsWhereTheTargetHeads) {
    struct Case {
        const char* name;
        float yaw;
        Vector2 towards; // on screen, y down
    } cases[] = {{"north", 0, {0, -1}},      {"east", 90, {1, 0}},          {"south", 180, {0, 1}},
                 {"south-east", 135, {1, 1}}, {"north-east", 45, {1, -1}}, {"west", 270, {-1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->transform().SetEulerAngles({0, c.yaw, 0});
        // The arrow reaches further ahead of the centre along the heading than behind it.
        const Vector2 ahead = c.towards.Normalized();
        // The arrow is made of upright rectangles, so its outline is stepped and exact corners
        // can't be expected. Each corner is projected on the heading instead, and the furthest
        // reach ahead is compared with the furthest reach behind. If nothing were drawn both would
        // stay at minus infinity and the comparison would fail.
        float front = -INFINITY, back = -INFINITY;
        for (const Rect& r : Drawn(map->targetColor))
            for (Vector2 corner : {Vector2(r.x, r.y), Vector2(r.xMax(), r.y), Vector2(r.x, r.yMax()),
                                   Vector2(r.xMax(), r.yMax())}) {
                const float along = Vector2::Dot(corner - Vector2(300, 200), ahead);
                front = std::max(front, along);
                back = std::max(back, -along);
            }
        EXPECT_GT(front, back);
    }
}

TEST_F(Map, TheRouteRunsFromTheTargetThroughItsActivePointsInOrder) {
    auto point = [](const char* name, Vector3 at) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        return &o->transform();
    };
    Transform* first = point("Checkpoint 1", {40, 0, 0});
    Transform* passed = point("Passed", {-40, 0, 0});
    Transform* second = point("Checkpoint 2", {40, 0, 30});
    passed->gameObject().SetActive(false);
    map->routeColor = Color(0, 1, 1, 1);
    map->SetRoute({first, passed, second});
    const Rect b = Bounds(Drawn(Color(0, 1, 1, 1)));
    // East to the first point, then north to the second; nothing toward the inactive one (west).
    EXPECT_NEAR(b.x, 300, 0.6f);
    EXPECT_NEAR(b.xMax(), 340 + map->routeWidth * 0.5f, 0.6f);
    EXPECT_NEAR(b.y, 200 - 30 - map->routeWidth * 0.5f, 1.1f); // y down on screen: north is up
    EXPECT_NEAR(b.yMax(), 200 + map->routeWidth * 0.5f, 1.1f);

    // The route isn't set again, so the active state must be read at each draw. Only the eastward
    // stretch is left, and its top is half a width above the centre.
    second->gameObject().SetActive(false);
    EXPECT_NEAR(Bounds(Drawn(Color(0, 1, 1, 1))).y, 200 - map->routeWidth * 0.5f, 1.1f);
}

TEST_F(Map, AZeroRangeDrawsOnlyTheGround) {
    // The scale is size over range, so 0 would divide by zero. The item sits right at the centre,
    // where only the range can keep it from being drawn, and the target arrow is left out too.
    map->viewRadius = 0;
    Item("Robber", {0, 0, 0}, Color::Red());
    UIFrame frame;
    map->Populate(draw, frame);
    ASSERT_EQ(frame.quads.size(), 1u);
    EXPECT_EQ(frame.quads[0].rect, Rect(200, 150, 200, 100));
}

TEST_F(Map, TakesNoTouches) { EXPECT_FALSE(map->raycastTarget); }

} // namespace
