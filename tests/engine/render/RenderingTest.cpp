/*
 * Draws small scenes through a real GL context and compares single pixels of the result with
 * colours worked out by hand. Each test builds its scene with the fixture's helpers and calls
 * Shoot(), which ticks the engine once, saves a PNG and loads it back; ExpectColor() or a
 * brightness sum then judges chosen points, often found by projecting world positions through the
 * camera. Every Rendering test runs once offscreen and once in a hidden window, and is skipped
 * where that surface cannot be had. The last test checks that an engine with no GL backend refuses
 * to take a screenshot.
 */
#include "GlSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace engine;

namespace {

enum class Surface { Offscreen, Window };

// Both surfaces use this size, and the fixed pixel positions in the tests assume it.
constexpr int kWidth = 320, kHeight = 240;

// The picture is lit in linear light and written as sRGB; colours up to about 90% brightness pass the
// tone curve unchanged, so these give what a pixel shows.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float ToScreen(float c) {
    // The clamp makes light above full brightness show as full white, as it would on screen. A
    // linear 0.5 comes out as about 0.735, which is 188 of 255.
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}
// A surface of `albedo` (as authored) under `light` (linear).
Color Lit(Color albedo, float light) {
    // The albedo is decoded first because light scales linear values; multiplying the authored
    // colour directly would give a different shade.
    return Color(ToScreen(ToLinear(albedo.r) * light), ToScreen(ToLinear(albedo.g) * light),
                 ToScreen(ToLinear(albedo.b) * light));
}
// Two authored colours mixed in linear light.
Color Mix(Color a, Color b, float t) {
    // Half way from 0.1 to 0.7 comes out near 0.52 here, where a plain average of the authored
    // values would give 0.4.
    auto m = [t](float x, float y) { return ToScreen(ToLinear(x) + (ToLinear(y) - ToLinear(x)) * t); };
    return Color(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b));
}

// Renders into a real GL context: an EGL one with no window, or a hidden SDL window (under Xvfb
// when there is no display). Skips when the machine has neither.
class Rendering : public ::testing::TestWithParam<Surface> {
protected:
    // GTEST_SKIP returns from SetUp() and the test body is then not run, so a test can count on a
    // working GL backend. The steps depend on each other: a display, then an open window, then its
    // context handed to the render system.
    void SetUp() override {
        if (GetParam() == Surface::Window) {
            if (!test::EnsureDisplay()) GTEST_SKIP() << "no X display and no Xvfb";
            window = &engine.AddSystem<Window>();
            WindowOptions o;
            o.width = kWidth;
            o.height = kHeight;
            o.hidden = true;
            o.vsync = false;
            if (!window->Open(o)) GTEST_SKIP() << "no GL window can be opened";
            if (!RenderSystem::Get().UseGl(window->graphicsContext()))
                GTEST_SKIP() << "the window's GL is too old";
            // Pixel expectations would all be off at another size, so this stops the test early.
            ASSERT_EQ(Draw2D::ScreenSize(), Vector2(kWidth, kHeight)) << "the window sets the screen size";
        } else {
            if (!RenderSystem::Get().UseOffscreenGl(kWidth, kHeight)) GTEST_SKIP() << "no offscreen GL";
        }
    }
    // Runs after failed and skipped tests too. Layers and the screen size are set through static
    // Draw2D calls, so they are put back here instead of reaching the next test.
    void TearDown() override {
        for (int id : layers)
            Draw2D::RemoveLayer(id);
        Draw2D::SetScreenSize({1280, 720});
    }

    // Draws one frame through the engine and reads the PNG it writes back.
    std::shared_ptr<Texture> Shoot() {
        // One tick draws the scene as it stands, so a test must finish its setup before Shoot().
        // Particles also age by this sixtieth of a second.
        engine.Tick(1.0 / 60);
        std::string file = (dir / "shot.png").string();
        EXPECT_TRUE(RenderSystem::Get().CaptureScreenshot(file));
        std::string error;
        auto image = Texture::Load(file, error);
        EXPECT_TRUE(image) << error;
        // CONVOY_KEEP_SHOTS=DIR keeps each picture, to look at.
        if (const char* keep = std::getenv("CONVOY_KEEP_SHOTS"); image && keep) {
            // A parameterised test's name has a slash before the surface, which would read as a
            // folder in the path. A test that shoots several times reuses the name, so the last
            // picture is the one kept.
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '_');
            std::filesystem::copy_file(file, std::filesystem::path(keep) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return image;
    }

    // A fresh scene for the next case of a table.
    void Clear() {
        // The roots are collected before the loop because destroying them changes the scene.
        // Immediate destruction matters: an old camera or light still present would spoil the next
        // shot. Draw2D layers are not touched.
        auto roots = engine.activeScene().GetRootGameObjects();
        for (GameObject* o : roots)
            engine.DestroyImmediate(o);
    }

    // The mesh is the shared one, so tests change the look through the returned renderer's
    // material and never through the mesh.
    static MeshRenderer* Add(PrimitiveType type, Color color, Vector3 at, Vector3 scale = Vector3::One()) {
        GameObject* o = GameObject::Create(Primitives::Name(type));
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>()->sharedMesh = Primitives::Get(type);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(Material::Make(color));
        return r;
    }

    static Camera* AddCamera(Vector3 at, Vector3 lookAt) {
        GameObject* o = GameObject::Create("Main Camera");
        o->SetTag("MainCamera");
        o->transform().SetPosition(at);
        // After SetPosition, because the direction to the target depends on where the camera
        // stands.
        o->transform().LookAt(lookAt);
        return o->AddComponent<Camera>();
    }

    static RenderSettings* AddSettings(Color sky) {
        auto* s = GameObject::Create("Render Settings")->AddComponent<RenderSettings>();
        // One colour in all three bands makes the sky flat, so a sky pixel has the same expected
        // value at any height.
        s->skyTopColor = s->skyHorizonColor = s->skyBottomColor = sky;
        return s;
    }

    static void ExpectColor(const Texture& image, int x, int y, Color expected, int tolerance,
                            const char* what) {
        // Alpha is forced to 1 on the expected side, so callers may pass a translucent colour and
        // still compare with an opaque picture. Rows count down from the top of the image.
        uint32_t got = image.PixelAt(x, y), want = test::Pack(Color(expected.r, expected.g, expected.b, 1));
        EXPECT_LE(test::ColorDistance(got, want), tolerance)
            << what << " at " << x << "," << y << ": got " << test::Hex(got) << ", expected "
            << test::Hex(want);
    }

    Engine engine;
    // Stays null for the offscreen surface. The window is a system added to the engine, so the
    // fixture does not delete it.
    Window* window = nullptr;
    test::TempDir dir;
    // Ids of the layers a test adds; whatever is not pushed here stays registered after
    // TearDown().
    std::vector<int> layers;
};

TEST_P(Rendering, LitBoxOnAPlaneUnderASkyWithAnOverlay) {
    // A grey sky tints the ambient light by nothing.
    const Color sky(0.6f, 0.6f, 0.6f), boxColor(0.6f, 0.2f, 0.2f), ground(0.5f, 0.5f, 0.5f);
    AddSettings(sky);
    AddCamera({0, 2, -6}, {0, 0.5f, 0});
    Add(PrimitiveType::Plane, ground, {0, 0, 0});
    Add(PrimitiveType::Box, boxColor, {0, 0.5f, 0});
    auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
    sun->transform().SetEulerAngles({30, 0, 0}); // shining forward and down
    sun->intensity = 0.8f;
    // The sums below use a sun at 30 degrees, whose forward has y = -sin(30). This catches a
    // changed angle convention before it shows up as a puzzling colour.
    ASSERT_NEAR(sun->transform().forward().y, -0.5f, 1e-5f);
    layers.push_back(Draw2D::AddLayer(0, [] {
        Quad2D q;
        // Covers x from 20 to 80 and y from 20 to 60, so the checks at x = 19 and x = 81 fall just
        // outside it.
        q.rect = Rect(20, 20, 60, 40);
        q.color = Color(0, 1, 0, 1);
        Draw2D::Submit(q);
    }));

    auto image = Shoot();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), kWidth);
    ASSERT_EQ(image->height(), kHeight);

    // Samples every fourth pixel both ways. Sky, ground, box and overlay alone make four colours.
    std::set<uint32_t> colours;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4)
            colours.insert(image->PixelAt(x, y));
    EXPECT_GE(colours.size(), 4u) << "not a blank picture";

    ExpectColor(*image, kWidth / 2, 2, sky, 2, "sky at the top");
    // Ambient 0.4 (0.133 in linear light) on a face turned sideways gets half the sky's and half the
    // ground's bounce (0.55), plus the sun at 30 degrees on the front face: 0.8 * cos(30).
    const float ambient = 0.1329f;
    // About 0.103 of ambient plus 0.693 of sun, 0.796 in all.
    const float front = ambient * (0.5f + 0.5f * 0.55f) + 0.8f * std::cos(30 * Mathf::Deg2Rad);
    // The camera aims at the box's centre, so the middle pixel lands on its front face, a little
    // above half height.
    ExpectColor(*image, kWidth / 2, kHeight / 2, Lit(boxColor, front), 4, "the box's lit front");
    // The ground faces straight up: the sky's ambient in full and the sun at sin(30).
    ExpectColor(*image, kWidth / 2, kHeight - 6, Lit(ground, ambient + 0.8f * 0.5f), 4, "the lit ground");
    ExpectColor(*image, 50, 40, Color(0, 1, 0), 1, "the overlay quad");
    ExpectColor(*image, 19, 40, sky, 2, "just left of the quad");
    ExpectColor(*image, 81, 40, sky, 2, "just right of the quad");
}

TEST_P(Rendering, LinearFogFadesDistantObjects) {
    const Color fogColor(0.7f, 0.7f, 0.7f), red(0.9f, 0.1f, 0.1f);
    auto* settings = AddSettings(fogColor);
    settings->fog = true;
    settings->fogColor = fogColor;
    // Fog grows evenly between the two distances: at 30 it is (30 - 10) / (50 - 10) = 0.5.
    settings->fogStartDistance = 10;
    settings->fogEndDistance = 50;
    settings->ambientLight = Color(1, 1, 1);
    Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1});
    // Unlit, so the colours are exactly the material's before fog.
    auto unlit = [&](Vector3 at, float size) {
        auto* r = Add(PrimitiveType::Box, red, at, {size, size, size});
        r->sharedMaterial()->unlit = true;
        // Projects the centre of the front face, not of the box, since that is the surface seen
        // and the depth the fog applies to.
        return cam->WorldToScreenPoint(at - Vector3(0, 0, size * 0.5f));
    };
    // Front face at depth 5.5, short of the fog's start at 10.
    Vector3 nearBox = unlit({-3, 0, 6}, 1);
    Vector3 halfway = unlit({0, 0, 30 + 2.5f}, 5); // front face at 30: half way through the fog
    // Front face at depth 180, far past the fog's end. The box is large so that it still covers
    // the sampled pixel.
    Vector3 farBox = unlit({60, 0, 200}, 40);

    auto image = Shoot();
    ASSERT_TRUE(image);
    auto at = [&](Vector3 screen) {
        // Screen points count y up from the bottom and image rows count down from the top, so y =
        // 0 becomes row 239.
        return std::pair{static_cast<int>(screen.x), kHeight - 1 - static_cast<int>(screen.y)};
    };
    auto [nx, ny] = at(nearBox);
    auto [hx, hy] = at(halfway);
    auto [fx, fy] = at(farBox);
    ExpectColor(*image, nx, ny, red, 3, "before the fog starts");
    // Fog mixes in linear light.
    ExpectColor(*image, hx, hy, Mix(red, fogColor, 0.5f), 6, "half way into the fog");
    ExpectColor(*image, fx, fy, fogColor, 3, "past the fog's end");
}

TEST_P(Rendering, ParticlesLinesAndDecalsShow) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
    // Additive sparks add to whatever is behind them, so a black background leaves only their own
    // light in the pixel.
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::Black();
    auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    // Cloned because the next line changes the blend mode, which would otherwise alter the default
    // material for everything that uses it.
    ps->SetSharedMaterial(Material::DefaultParticle()->Clone());
    ps->sharedMaterial()->blend = BlendMode::Additive;
    ps->emissionRate = 0;
    // With no speed and no radius, all three sparks stay stacked at the origin, exactly where the
    // pixel is read.
    ps->startSpeed = 0.0f;
    ps->shapeRadius = 0.0f;
    ps->startSize = 1.5f;
    ps->startColor = Color(1, 0.8f, 0.2f);
    ps->Emit(3);

    auto* line = GameObject::Create("Tracer")->AddComponent<LineRenderer>();
    line->SetPositions({{-3, -1.5f, 0}, {3, -1.5f, 0}});
    line->SetWidth(0.3f, 0.3f);
    line->SetColors(Color(0, 0, 0.9f), Color(0, 0, 0.9f));

    Add(PrimitiveType::Box, Color(0.5f, 0.5f, 0.5f), {2.5f, 1.5f, 1}, {2, 2, 0.2f})->sharedMaterial()->unlit =
        true;
    auto* hole = GameObject::Create("Hole")->AddComponent<Decal>();
    hole->SetSharedMaterial(Material::Make(Color(0, 0, 0, 1), BlendMode::Transparent));
    hole->size = {0.6f, 0.6f};
    // The panel is centred at z = 1 and 0.2 thick, so its near face is at 0.9. The decal lies on
    // that face with its normal towards the camera.
    hole->Place({2.5f, 1.5f, 0.9f}, {0, 0, -1});

    auto image = Shoot();
    ASSERT_TRUE(image);
    auto px = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return std::pair{static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)};
    };
    auto [sx, sy] = px({0, 0, 0});
    // The top byte of a pixel is red, followed by green, blue and alpha.
    EXPECT_GT((image->PixelAt(sx, sy) >> 24) & 255, 200u)
        << "the sparks glow: " << test::Hex(image->PixelAt(sx, sy));
    auto [lx, ly] = px({-2, -1.5f, 0});
    ExpectColor(*image, lx, ly, Color(0, 0, 0.9f), 3, "the line");
    auto [dx, dy] = px({2.5f, 1.5f, 0.9f});
    ExpectColor(*image, dx, dy, Color::Black(), 3, "the decal on the panel");
    // The decal reaches 0.3 from its centre and the panel 1 from the same point, so an offset of
    // 0.8 is on the panel and clear of the decal.
    auto [bx, by] = px({3.3f, 2.3f, 0.9f});
    ExpectColor(*image, bx, by, Color(0.5f, 0.5f, 0.5f), 3, "the panel around it");
}

TEST_P(Rendering, DebugLinesDrawOverTheScene) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::Black();
    // A wall in front of the line's right half: debug lines show through it.
    Add(PrimitiveType::Box, Color(0.5f, 0.5f, 0.5f), {1.5f, 0, -1}, {3, 3, 0.2f})->sharedMaterial()->unlit =
        true;
    // The provider adds its segments to a list it is handed. The three rows account for the count
    // of 3 in the stats further down.
    RenderSystem::Get().debugDraw().AddProvider("test", [](std::vector<DebugSegment>& out) {
        for (float y : {-0.01f, 0.0f, 0.01f}) // a few rows, so a one-pixel line cannot fall between samples
            out.push_back({{-3, y, 0}, {3, y, 0}, Color(0.9f, 0, 0.9f, 1)});
    });
    auto px = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return std::pair{static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)};
    };
    auto lineNear = [&](const Texture& image, Vector3 world) {
        auto [x, y] = px(world);
        // Looks two rows up and down, because the projected point is cut to whole pixels and the
        // line is thin.
        for (int dy = -2; dy <= 2; ++dy)
            if (test::ColorDistance(image.PixelAt(x, y + dy), test::Pack(Color(0.9f, 0, 0.9f))) <= 3)
                return true;
        return false;
    };

    // Shot before the channel is enabled, which shows that registering a provider does not draw
    // anything by itself.
    auto off = Shoot();
    ASSERT_TRUE(off);
    EXPECT_FALSE(lineNear(*off, {-2, 0, 0})) << "channels start off";

    RenderSystem::Get().debugDraw().SetEnabled("test", true);
    auto on = Shoot();
    ASSERT_TRUE(on);
    EXPECT_EQ(RenderSystem::Get().stats().debugLines, 3);
    EXPECT_TRUE(lineNear(*on, {-2, 0, 0})) << "in the open";
    EXPECT_TRUE(lineNear(*on, {1.5f, 0, 0})) << "behind the wall";
    // A point on the wall one unit above the line, so the wall must still be there and not have
    // been drawn away.
    auto [wx, wy] = px({1.5f, 1, -1});
    ExpectColor(*on, wx, wy, Color(0.5f, 0.5f, 0.5f), 3, "the wall away from the line");
}

TEST_P(Rendering, CamerasStackAndClipRectanglesCut) {
    Camera* world = AddCamera({0, 0, -5}, {0, 0, 0});
    world->clearFlags = CameraClearFlags::SolidColor;
    world->backgroundColor = Color(0.9f, 0.9f, 0);
    // A second camera over the right half, clearing to its own colour.
    auto* inset = GameObject::Create("Inset")->AddComponent<Camera>();
    // The higher depth puts this camera after the first one, so its clear covers the right half.
    inset->depth = 1;
    // Given as fractions of the screen: from x = 160 to the right edge at this size. The checks at
    // 40 and 280 fall on either side.
    inset->rect = Rect(0.5f, 0, 0.5f, 1);
    inset->clearFlags = CameraClearFlags::SolidColor;
    inset->backgroundColor = Color(0, 0.9f, 0.9f);
    layers.push_back(Draw2D::AddLayer(0, [] {
        // The quad spans 50 to 250 across and the clip ends at 100, so x = 75 shows it and x = 120
        // shows the first camera's colour. PopClip() keeps the clip from reaching later drawing.
        Draw2D::PushClip(Rect(0, 0, 100, 100));
        Quad2D q;
        q.rect = Rect(50, 50, 200, 100); // mostly outside the clip
        q.color = Color(1, 0, 1, 1);
        Draw2D::Submit(q);
        Draw2D::PopClip();
    }));
    auto image = Shoot();
    ASSERT_TRUE(image);
    ExpectColor(*image, 40, 200, Color(0.9f, 0.9f, 0), 1, "first camera");
    ExpectColor(*image, 280, 200, Color(0, 0.9f, 0.9f), 1, "second camera's half");
    ExpectColor(*image, 75, 75, Color(1, 0, 1), 1, "the quad inside the clip");
    ExpectColor(*image, 120, 75, Color(0.9f, 0.9f, 0), 1, "the quad cut at the clip's edge");
}

TEST_P(Rendering, AlphaOnlyMaskTintsTheQuadByItsCoverage) {
    Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0, 0, 0.9f);
    // Left column uncovered, middle half covered, right column covered: a glyph atlas's layout.
    auto mask = Texture::AlphaOnly(3, 1);
    const uint8_t coverage[3] = {0, 128, 255};
    mask->Update(coverage);
    mask->mipmaps = false;
    // Without repeating, the uncovered left edge and the covered right edge cannot blend into each
    // other.
    mask->repeat = false;
    layers.push_back(Draw2D::AddLayer(0, [mask] {
        Quad2D q;
        // Three texels over 300 pixels are 100 each, so the checks at 50, 150 and 250 sit at texel
        // centres, where filtering between neighbours has no effect.
        q.rect = Rect(0, 0, 300, 60);
        q.color = Color(1, 0, 0, 1);
        q.texture = mask;
        q.alphaOnly = true;
        Draw2D::Submit(q);
    }));
    auto image = Shoot();
    ASSERT_TRUE(image);
    ExpectColor(*image, 50, 30, Color(0, 0, 0.9f), 3, "no coverage");
    // Overlay quads blend the values as shown on screen: half of 0.9 blue is 0.45. In the scene,
    // by contrast, blending is done in linear light.
    ExpectColor(*image, 150, 30, Color(0.5f, 0, 0.45f), 4, "half coverage");
    ExpectColor(*image, 250, 30, Color(1, 0, 0), 3, "full coverage");
}

// The sun's shadow: the ground beyond a box (seen from the sun) is darker than the ground before it,
// at both qualities; with shadows off the two sides match.
TEST_P(Rendering, SunShadowFallsOnTheFarSideOfABox) {
    struct Case {
        ShadowQuality quality;
        bool shadowed;
    };
    for (Case c :
         {Case{ShadowQuality::High, true}, Case{ShadowQuality::Low, true}, Case{ShadowQuality::Off, false}}) {
        SCOPED_TRACE(static_cast<int>(c.quality));
        Clear();
        // Set on every pass because the quality belongs to the render system and Clear() removes
        // only scene objects.
        RenderSystem::Get().SetShadowQuality(c.quality);
        AddSettings(Color(0.6f, 0.6f, 0.6f));
        Camera* cam = AddCamera({0, 7, -5}, {0, 0, 0});
        Add(PrimitiveType::Plane, Color(0.7f, 0.7f, 0.7f), {0, 0, 0});
        Add(PrimitiveType::Box, Color(0.8f, 0.3f, 0.2f), {0, 0.5f, 0});
        auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
        sun->transform().SetEulerAngles({45, -90, 0}); // from +x, shining towards -x and down
        // At 45 degrees the x part is about -0.707; the sample points below depend on the light
        // coming from +x.
        ASSERT_LT(sun->transform().forward().x, -0.6f);
        auto image = Shoot();
        ASSERT_TRUE(image);
        auto lum = [&](Vector3 world) {
            Vector3 p = cam->WorldToScreenPoint(world);
            uint32_t px = image->PixelAt(static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y));
            // Weighs red, green and blue into one brightness from 0 to 255; the lowest byte,
            // alpha, is ignored.
            return 0.3f * ((px >> 24) & 255) + 0.59f * ((px >> 16) & 255) + 0.11f * ((px >> 8) & 255);
        };
        // The box is 1 high and ends at x = -0.5, so a 45 degree sun stretches its shadow to x =
        // -1.5 and the far sample at -1.0 lies in the middle. The other two points are clear of
        // it.
        float sunSide = lum({1.2f, 0, 0}), farSide = lum({-1.0f, 0, 0}), open = lum({0, 0, -1.5f});
        EXPECT_NEAR(sunSide, open, 3) << "the ground in the open is lit alike";
        if (c.shadowed)
            EXPECT_LT(farSide, sunSide * 0.6f) << "in the box's shadow";
        else
            EXPECT_NEAR(farSide, sunSide, 3) << "no shadow when shadows are off";
    }
    // Puts back the quality the first case ran with, as the last case leaves shadows off.
    RenderSystem::Get().SetShadowQuality(ShadowQuality::High);
}

// At night a lamp's glowing head outshines the ground its light falls on, and that ground outshines
// the dark beyond.
TEST_P(Rendering, EmissiveLampReadsBrighterThanItsLitSurroundingsAtNight) {
    auto* night = AddSettings(Color(0.04f, 0.05f, 0.12f));
    night->ambientLight = Color(0.12f, 0.12f, 0.18f);
    Camera* cam = AddCamera({0, 2.5f, -7}, {0, 1.2f, 0});
    Add(PrimitiveType::Plane, Color(0.55f, 0.55f, 0.55f), {0, 0, 0});
    auto* moon = GameObject::Create("Moon")->AddComponent<Light>();
    moon->transform().SetEulerAngles({50, 30, 0});
    moon->intensity = 0.12f;
    moon->color = Color(0.6f, 0.7f, 1.0f);
    // Spans y from 2.875 to 3.125. The bulb below sits at 2.7, under the head, so the head is not
    // between it and the ground.
    auto* head = Add(PrimitiveType::Box, Color(1, 0.95f, 0.8f), {0, 3, 0}, {0.8f, 0.25f, 0.8f});
    head->sharedMaterial()->emissionColor = Color(1, 0.85f, 0.55f);
    auto* bulb = GameObject::Create("Bulb")->AddComponent<Light>();
    bulb->transform().SetPosition({0, 2.7f, 0});
    bulb->type = LightType::Point;
    bulb->range = 7;
    bulb->intensity = 1.6f;
    bulb->color = Color(1, 0.85f, 0.6f);
    auto image = Shoot();
    ASSERT_TRUE(image);
    auto lum = [&](Vector3 world) {
        Vector3 p = cam->WorldToScreenPoint(world);
        uint32_t px = image->PixelAt(static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y));
        return 0.3f * ((px >> 24) & 255) + 0.59f * ((px >> 16) & 255) + 0.11f * ((px >> 8) & 255);
    };
    // The lamp is read at the lower front edge of its head. The pool is about 2.8 from the bulb
    // and the dark spot about 6.7, close to the end of its range of 7.
    float lamp = lum({0, 2.875f, -0.4f}), pool = lum({0, 0, -0.6f}), dark = lum({3.5f, 0, 5});
    EXPECT_GT(lamp, 235) << "the lamp glows";
    EXPECT_GT(lamp, pool + 40) << "brighter than the ground it lights";
    EXPECT_GT(pool, dark + 40) << "its light falls on the ground";
}

// Mid-grey as authored shows as mid-grey; light and blending add up in linear light, so half of white
// is 188 on screen (a picture lit in gamma space would show 128).
TEST_P(Rendering, SrgbOutputOfMidGreyAndHalfLight) {
    struct Case {
        const char* what;
        // Adds only what differs between cases; the loop has already cleared the scene and placed
        // the camera when it runs.
        std::function<void()> build;
        int expected;
    };
    Case cases[] = {
        {"unlit mid-grey",
         [] {
             Add(PrimitiveType::Box, Color(0.5f, 0.5f, 0.5f), {0, 0, 0}, {4, 4, 0.1f})
                 ->sharedMaterial()
                 ->unlit = true;
         },
         128},
        {"white under a sun of half intensity",
         [] {
             Add(PrimitiveType::Box, Color::White(), {0, 0, 0}, {4, 4, 0.1f});
             auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
             sun->transform().SetEulerAngles({0, 0, 0}); // straight at the panel's front
             // Facing the panel squarely, the sun gives white its full 0.5 in linear light, which
             // is shown as 188.
             sun->intensity = 0.5f;
         },
         188},
        {"half-transparent black over unlit white",
         [] {
             Add(PrimitiveType::Box, Color::White(), {0, 0, 0.5f}, {4, 4, 0.1f})->sharedMaterial()->unlit =
                 true;
             // Stands in front of the white panel and lets half of its light through: 0.5 in
             // linear light, again 188.
             auto* glass = Add(PrimitiveType::Box, Color(0, 0, 0, 0.5f), {0, 0, 0}, {4, 4, 0.1f});
             glass->sharedMaterial()->blend = BlendMode::Transparent;
             glass->sharedMaterial()->unlit = true;
         },
         188},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        auto* s = AddSettings(Color::Black());
        // With ambient and sky both black, the sun or the material itself is the only source of
        // light in the pixel.
        s->ambientLight = Color::Black();
        Camera* cam = AddCamera({0, 0, -3}, {0, 0, 0});
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color::Black();
        c.build();
        auto image = Shoot();
        ASSERT_TRUE(image);
        uint32_t px = image->PixelAt(kWidth / 2, kHeight / 2);
        // The expected colours are grey, so red and blue must both match; a tolerance of 2 allows
        // for rounding.
        EXPECT_NEAR(static_cast<int>((px >> 24) & 255), c.expected, 2) << test::Hex(px);
        EXPECT_NEAR(static_cast<int>((px >> 8) & 255), c.expected, 2) << test::Hex(px);
    }
}

// The generated names become part of each test's name, and so of the pictures Shoot() keeps.
INSTANTIATE_TEST_SUITE_P(Gl, Rendering, ::testing::Values(Surface::Offscreen, Surface::Window),
                         [](const auto& info) {
                             return info.param == Surface::Window ? "Window" : "Offscreen";
                         });

// The engine is used as constructed, with no call that selects a GL backend. The capture must
// return false, say why in the log and leave no file behind.
TEST(Screenshot, NullBackendHasNoPixels) {
    Engine engine;
    LogCapture log;
    test::TempDir dir;
    EXPECT_FALSE(RenderSystem::Get().CaptureScreenshot((dir / "x.png").string()));
    EXPECT_TRUE(log.Contains("null")) << log.Text();
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

} // namespace
