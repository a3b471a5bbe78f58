/*
 * Checks the geometry that turns a projected target into a screen pointer, then the component that
 * keeps the targets and draws those pointers. The first tests call the placement directly with
 * chosen screen points and need no engine or camera. The fixture tests run the longer path: a
 * transform is registered, the camera projects it, and the resulting pointers or drawn quads are
 * read back. Hidden targets stay registered, so the number of targets and the number of pointers
 * can differ.
 */
#include "kits/indicator/OffScreenIndicator.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using namespace kits::indicator;

namespace {

constexpr Rect kScreen{0, 0, 1280, 720};

// An off-screen point slides along the line from the centre until it meets the area shrunk by the
// margin. For (-1280, -1560) the offset is (-1920, -1920) and the shrunken half size 600 by 320,
// so the smaller factor 320 / 1920 applies and gives (-320, -320), which is (320, 40).
TEST(PointerPlacement, SitsOnTheTargetOrAtTheEdgeTowardIt) {
    struct Case {
        const char* name;
        Vector3 screen;
        bool onScreen;
        Vector2 position;
        Vector2 direction;
    } cases[] = {
        {"in view", {400, 300, 10}, true, {400, 300}, {0, -1}},
        {"on the very edge counts as in view", {0, 720, 5}, true, {0, 720}, {0, -1}},
        {"off to the right", {2000, 360, 10}, false, {1280 - 40, 360}, {1, 0}},
        {"far above", {640, 5000, 10}, false, {640, 720 - 40}, {0, 1}},
        // From the centre (640, 360) along (-1920, -1920): the bottom edge is met first.
        {"down and to the left", {-1280, -1560, 10}, false, {320, 40}, Vector2(-1, -1).Normalized()},
        // Behind the camera the projection is mirrored: a point projected to the right is to the left.
        {"behind, projected right", {1000, 360, -5}, false, {40, 360}, {-1, 0}},
        {"behind, projected into view", {640, 500, -5}, false, {640, 40}, {0, -1}},
        {"straight behind", {640, 360, -5}, false, {640, 40}, {0, -1}},
        {"at infinity still has a side", {INFINITY, 360, 10}, false, {1240, 360}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative z means behind the camera, and the offset is flipped first: (1000, 360) lies
        // 360 to the right, becomes 360 to the left and ends at x = 40. With no offset there is no
        // side to choose, so the pointer goes to the bottom.
        PointerPlacement p = PointerPlacement::For(c.screen, kScreen, 40);
        EXPECT_EQ(p.onScreen, c.onScreen);
        EXPECT_NEAR(p.position.x, c.position.x, 0.5f);
        EXPECT_NEAR(p.position.y, c.position.y, 0.5f);
        EXPECT_NEAR(p.direction.x, c.direction.x, 1e-3f);
        EXPECT_NEAR(p.direction.y, c.direction.y, 1e-3f);
    }
}

TEST(PointerPlacement, StaysInsideTheMarginForAnyDirection) {
    for (int deg = 0; deg < 360; deg += 7) {
        float a = static_cast<float>(deg) * Mathf::Deg2Rad;
        // The step of 7 alternates even and odd degrees, so neighbouring directions alternate
        // between behind and in front of the camera.
        Vector3 far{640 + std::cos(a) * 1e5f, 360 + std::sin(a) * 1e5f, deg % 2 ? 10.0f : -10.0f};
        PointerPlacement p = PointerPlacement::For(far, kScreen, 40);
        EXPECT_GE(p.position.x, 40 - 1e-2f);
        EXPECT_LE(p.position.x, 1240 + 1e-2f);
        EXPECT_GE(p.position.y, 40 - 1e-2f);
        EXPECT_LE(p.position.y, 680 + 1e-2f);
        EXPECT_NEAR(p.direction.Magnitude(), 1.0f, 1e-3f);
    }
}

TEST(PointerPlacement, AMarginWiderThanTheAreaLeavesTheCentre) {
    // The half size minus the margin is negative here, 50 - 500 and 30 - 500. Unclamped, it would
    // throw the pointer to the opposite side.
    PointerPlacement p = PointerPlacement::For({5000, 360, 10}, Rect(0, 0, 100, 60), 500);
    EXPECT_NEAR(p.position.x, 50, 1e-3f);
    EXPECT_NEAR(p.position.y, 30, 1e-3f);
}

// A camera at the origin looking north (+z) over a 1280 x 720 screen, and one indicator with three
// styles.
class Indicator : public ::testing::Test {
protected:
    Indicator() {
        Draw2D::SetScreenSize({1280, 720});
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        indicator = GameObject::Create("Pointers")->AddComponent<OffScreenIndicator>();
        indicator->indicators.resize(3);
        // Only this style gets a colour of its own, so the drawing test can tell which style was
        // used.
        indicator->indicators[2].color = Color::Red();
    }
    Transform* Target(Vector3 at) {
        GameObject* o = GameObject::Create("Target");
        o->transform().SetPosition(at);
        return &o->transform();
    }
    Engine engine;
    Camera* camera = nullptr;
    OffScreenIndicator* indicator = nullptr;
};

// With three styles the usable indices are 0 to 2, so 3 and 99 become 2 and -1 becomes 0.
TEST_F(Indicator, StylesAreClampedToTheOnesThatExist) {
    struct Case {
        int asked;
        int expected;
    } cases[] = {{0, 0}, {2, 2}, {3, 2}, {99, 2}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Transform* t = Target({0, 0, 10});
        indicator->AddIndicator(t, c.asked);
        EXPECT_EQ(indicator->StyleOf(t), c.expected);
    }
}

// An empty list has no last index to clamp to, yet the style must read as 0 and the target still
// gets a pointer.
TEST_F(Indicator, WithoutStylesEveryTargetGetsTheDefaultOne) {
    indicator->indicators.clear();
    Transform* t = Target({0, 0, 10});
    indicator->AddIndicator(t, 4);
    EXPECT_EQ(indicator->StyleOf(t), 0);
    EXPECT_EQ(indicator->Pointers(kScreen, 1).size(), 1u);
}

TEST_F(Indicator, RegisteringAgainChangesTheStyleInsteadOfAddingAPointer) {
    Transform* t = Target({0, 0, 10});
    indicator->AddIndicator(t, 0);
    indicator->AddIndicator(t, 1);
    EXPECT_EQ(indicator->TargetCount(), 1);
    EXPECT_EQ(indicator->StyleOf(t), 1);
}

TEST_F(Indicator, RemovingATargetTakesOnlyItsPointer) {
    Transform* a = Target({0, 0, 10});
    Transform* b = Target({5, 0, 10});
    indicator->AddIndicator(a, 0);
    indicator->AddIndicator(b, 0);
    indicator->RemoveIndicator(a);
    EXPECT_FALSE(indicator->HasIndicator(a));
    EXPECT_TRUE(indicator->HasIndicator(b));
    indicator->RemoveIndicator(a); // twice is harmless
    indicator->RemoveIndicator(nullptr);
    EXPECT_EQ(indicator->TargetCount(), 1);
}

TEST_F(Indicator, GoneOrHiddenTargetsGetNoPointer) {
    Transform* gone = Target({0, 0, 10});
    Transform* hidden = Target({0, 0, 20});
    Transform* shown = Target({0, 0, 30});
    for (Transform* t : {gone, hidden, shown})
        indicator->AddIndicator(t, 0);
    engine::Destroy(&gone->gameObject());
    hidden->gameObject().SetActive(false);
    // Lets the destruction finish before the pointers are read.
    engine.RunFrames(1);
    auto pointers = indicator->Pointers(kScreen, 1);
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0].target, shown);
    // The destroyed target has left the list, while the hidden one is still in it and merely
    // skipped.
    EXPECT_EQ(indicator->TargetCount(), 2);
    // Shown again, it points again.
    hidden->gameObject().SetActive(true);
    EXPECT_EQ(indicator->Pointers(kScreen, 1).size(), 2u);
}

// Behind the camera the perspective divide swaps left and right, so (30, 0, -30) comes out as east
// only if that is undone.
TEST_F(Indicator, PointsThroughTheCameraAtTargetsAroundIt) {
    struct Case {
        const char* name;
        Vector3 world;
        bool onScreen;
        Vector2 direction;
    } cases[] = {
        {"ahead", {0, 0, 20}, true, {0, -1}},
        {"far to the east", {200, 0, 1}, false, {1, 0}},
        {"to the west", {-200, 0, 1}, false, {-1, 0}},
        {"behind", {0, 0, -30}, false, {0, -1}},
        {"behind and east", {30, 0, -30}, false, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* t = Target(c.world);
        indicator->AddIndicator(t, 0);
        auto pointers = indicator->Pointers(kScreen, 1);
        ASSERT_EQ(pointers.size(), 1u);
        EXPECT_EQ(pointers[0].placement.onScreen, c.onScreen);
        EXPECT_NEAR(pointers[0].placement.direction.x, c.direction.x, 0.05f);
        EXPECT_NEAR(pointers[0].placement.direction.y, c.direction.y, 0.05f);
        // Taken out again so the next case also finds exactly one pointer.
        indicator->RemoveIndicator(t);
    }
}

TEST_F(Indicator, TheStyleOffsetMovesThePointAimedAt) {
    // The target itself is straight ahead, but the point aimed at becomes (0, 100, 20), about 79
    // degrees above the view axis.
    indicator->indicators[1].worldOffset = {0, 100, 0};
    Transform* t = Target({0, 0, 20});
    indicator->AddIndicator(t, 1);
    auto pointers = indicator->Pointers(kScreen, 1);
    ASSERT_EQ(pointers.size(), 1u);
    // Lifted far above the view: an edge pointer pointing up.
    EXPECT_FALSE(pointers[0].placement.onScreen);
    EXPECT_NEAR(pointers[0].placement.direction.y, 1.0f, 1e-3f);
}

TEST_F(Indicator, WithoutACameraNothingIsPointedAt) {
    camera->SetEnabled(false);
    // The target is registered all the same, so the empty result comes from the missing camera and
    // not from an empty list.
    indicator->AddIndicator(Target({0, 0, 20}), 0);
    EXPECT_TRUE(indicator->Pointers(kScreen, 1).empty());
}

TEST_F(Indicator, DrawsItsPointerInTheStyleColourInsideItsArea) {
    Transform* t = Target({500, 0, 1});
    indicator->AddIndicator(t, 2);
    // The graphic covering the whole screen: local (0, 0) at the centre pixel, one pixel per unit.
    GraphicDraw draw;
    draw.local = {-640, -360, 1280, 720};
    draw.origin = {640, 360};
    draw.scale = {1, 1};
    draw.color = Color::White();
    UIFrame frame;
    indicator->Populate(draw, frame);
    // Without this check the loop below would pass on an empty frame.
    ASSERT_FALSE(frame.quads.empty());
    for (const Quad2D& q : frame.quads) {
        EXPECT_EQ(q.color, Color::Red());
        // East edge, middle height, within the screen.
        EXPECT_GT(q.rect.x, 1100);
        EXPECT_LE(q.rect.xMax(), 1280.5f);
        EXPECT_GT(q.rect.y, 300);
        EXPECT_LT(q.rect.yMax(), 420);
    }
}

TEST_F(Indicator, TakesNoTouches) { EXPECT_FALSE(indicator->raycastTarget); }

} // namespace
