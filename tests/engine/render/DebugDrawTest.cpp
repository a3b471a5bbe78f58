/*
 * Checks the debug line channels, first on a DebugDraw alone and then through rendered frames.
 * Providers register under a channel name; gathering asks those whose channel is on for segments,
 * and a second callback tells them when their channel is switched. FakeProvider stands at both
 * ends of this, handing out recognisable segments and recording the calls it gets. The frame tests
 * use the render system's own DebugDraw and check which camera's view receives the lines.
 */
#include "engine/render/DebugDraw.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A provider that hands out `count` segments of its colour and records what it was told.
struct FakeProvider {
    int count = 1;
    Color color = Color::Red();
    int collected = 0;
    std::vector<bool> switches;

    // Returns the id that RemoveProvider takes. Both callbacks capture this, so the provider must
    // stay at its address for as long as draw may call it.
    int AddTo(DebugDraw& draw, std::string channel) {
        return draw.AddProvider(
            std::move(channel),
            [this](std::vector<DebugSegment>& out) {
                ++collected;
                // Segment i runs from (0, 0, i) to (1, 0, i), so a test can tell from z which
                // segment it is looking at.
                for (int i = 0; i < count; ++i)
                    out.push_back({{0, 0, static_cast<float>(i)}, {1, 0, static_cast<float>(i)}, color});
            },
            [this](bool on) { switches.push_back(on); });
    }
};

TEST(DebugDraw, OnlyChannelsSwitchedOnAreAskedForLines) {
    DebugDraw draw;
    FakeProvider colliders, nav;
    colliders.count = 2;
    colliders.color = Color::Green();
    nav.count = 3;
    nav.color = Color::Blue();
    colliders.AddTo(draw, "colliders");
    nav.AddTo(draw, "navigation");

    std::vector<DebugSegment> lines;
    draw.Gather(lines);
    EXPECT_TRUE(lines.empty()) << "channels start off";
    EXPECT_EQ(colliders.collected + nav.collected, 0) << "nobody is asked while off";
    EXPECT_FALSE(draw.active());

    // Toggle returns the new state: true here, and false when the same channel is toggled again
    // below.
    EXPECT_TRUE(draw.Toggle("navigation"));
    EXPECT_TRUE(draw.active());
    draw.Gather(lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].color, Color::Blue());
    EXPECT_EQ(colliders.collected, 0);

    draw.SetEnabled("colliders", true);
    // Emptied first so that the 5 counted below, 2 green and 3 blue, come from this call alone.
    lines.clear();
    draw.Gather(lines);
    ASSERT_EQ(lines.size(), 5u);
    // Navigation was switched on first but colliders registered first, and registration decides
    // the order.
    EXPECT_EQ(lines[0].color, Color::Green()) << "in the order the providers came";

    EXPECT_FALSE(draw.Toggle("navigation"));
    EXPECT_TRUE(draw.IsEnabled("colliders"));
    EXPECT_FALSE(draw.IsEnabled("navigation"));
    // Asking about an unknown channel is no error; it reads as off.
    EXPECT_FALSE(draw.IsEnabled("never mentioned"));
}

TEST(DebugDraw, ProvidersHearEachSwitchOnceAndLateOnesAtOnce) {
    DebugDraw draw;
    FakeProvider early, late, other;
    early.AddTo(draw, "colliders");
    other.AddTo(draw, "navigation");
    draw.SetEnabled("colliders", true);
    draw.SetEnabled("colliders", true); // no change, no news
    // The channel is already on, so the provider must be told during registration or it would
    // never learn of it.
    int lateId = late.AddTo(draw, "colliders");
    EXPECT_EQ(early.switches, std::vector<bool>{true});
    EXPECT_EQ(late.switches, std::vector<bool>{true}) << "joined a channel that was already on";
    EXPECT_TRUE(other.switches.empty());

    // Removed while the channel is still on: the removal itself sends no "off", and neither does
    // the switch that follows.
    draw.RemoveProvider(lateId);
    draw.SetEnabled("colliders", false);
    EXPECT_EQ(early.switches, (std::vector<bool>{true, false}));
    EXPECT_EQ(late.switches, std::vector<bool>{true}) << "removed providers hear nothing more";
}

class DebugLinesInFrames : public ::testing::Test {
protected:
    void SetUp() override {
        Draw2D::SetScreenSize({640, 480});
        main = GameObject::Create("Main Camera")->AddComponent<Camera>();
        main->gameObject().SetTag("MainCamera");
        // Drawn after the main camera (a weapon camera, say): the lines still go to the main view.
        overlay = GameObject::Create("Overlay Camera")->AddComponent<Camera>();
        overlay->depth = 1;
        overlay->clearFlags = CameraClearFlags::Depth;
        provider.count = 4;
        provider.color = Color(1, 0.5f, 0, 1);
        provider.AddTo(RenderSystem::Get().debugDraw(), "colliders");
    }

    const RenderFrame& Frame() {
        // Renders at once, without running the engine's loop, so a switch made just before shows
        // in the returned frame.
        RenderSystem::Get().RenderNow();
        return RenderSystem::Get().lastFrame();
    }
    const RenderView& ViewOf(const RenderFrame& f, const Camera* c) {
        for (const RenderView& v : f.views)
            if (v.camera == c) return v;
        // ADD_FAILURE marks the test as failed but doesn't return, so some view still has to be
        // handed back. front() needs the frame to have at least one.
        ADD_FAILURE() << "no view for " << c->gameObject().name();
        return f.views.front();
    }

    Engine engine;
    Camera* main = nullptr;
    Camera* overlay = nullptr;
    FakeProvider provider;
};

TEST_F(DebugLinesInFrames, SegmentsReachTheMainViewOnlyWhileSwitchedOn) {
    const RenderFrame& off = Frame();
    EXPECT_EQ(off.stats.debugLines, 0);
    for (const RenderView& v : off.views)
        EXPECT_TRUE(v.lines.empty());

    RenderSystem::Get().debugDraw().SetEnabled("colliders", true);
    const RenderFrame& on = Frame();
    // The statistic counts segments while the view's list counts their ends: 4 segments make 8
    // vertices.
    EXPECT_EQ(on.stats.debugLines, 4);
    const RenderView& v = ViewOf(on, main);
    ASSERT_EQ(v.lines.size(), 8u) << "two ends per segment";
    // Segment i fills entries 2 * i and 2 * i + 1, so entries 2 and 3 are the ends of segment 1,
    // at z = 1.
    EXPECT_EQ(v.lines[2].position, Vector3(0, 0, 1));
    EXPECT_EQ(v.lines[3].position, Vector3(1, 0, 1));
    EXPECT_EQ(v.lines[3].color, Color(1, 0.5f, 0, 1));
    EXPECT_TRUE(ViewOf(on, overlay).lines.empty());

    // Frame after frame, the lines are the provider's current ones, not piled up.
    EXPECT_EQ(Frame().stats.debugLines, 4);
    EXPECT_EQ(ViewOf(RenderSystem::Get().lastFrame(), main).lines.size(), 8u);

    RenderSystem::Get().debugDraw().SetEnabled("colliders", false);
    EXPECT_EQ(Frame().stats.debugLines, 0);
    EXPECT_TRUE(ViewOf(RenderSystem::Get().lastFrame(), main).lines.empty());
}

TEST_F(DebugLinesInFrames, WithoutAMainCameraTheFirstViewGetsThem) {
    main->gameObject().SetTag("Untagged");
    // Disabling this camera leaves the overlay as the only one drawing, so its view is the first
    // and now takes the lines it was denied before.
    main->SetEnabled(false);
    RenderSystem::Get().debugDraw().SetEnabled("colliders", true);
    const RenderFrame& f = Frame();
    ASSERT_EQ(f.views.size(), 1u);
    EXPECT_EQ(f.views[0].lines.size(), 8u);
}

} // namespace
