#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

using engine::Color;
using engine::Texture;

namespace {

// The demo scene as the game program draws it: rendered to a PNG headless (offscreen GL), or in a
// window under Xvfb when there is no offscreen GL, and read back here.
class DemoScene : public ::testing::Test {
protected:
    static constexpr int kFrame = 40;
    static constexpr const char* kNoGl = "no GL";

    // The demo's place in the build order, wherever it has been moved.
    static int DemoIndex() {
        auto build = nlohmann::json::parse(test::ReadFile(test::SourceDir() / "content/build.json"));
        const auto& scenes = build.at("scenes");
        for (size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i] == "scenes/demo.json") return static_cast<int>(i);
        return -1;
    }

    // Frame kFrame of the demo, after the script's steps (JSON, optional) ran. Null with `why` set
    // to kNoGl when no GL context at all can be had.
    std::shared_ptr<Texture> Shoot(const std::string& name, const std::string& script, std::string& why) {
        int index = DemoIndex();
        EXPECT_GE(index, 0) << "scenes/demo.json is not in content/build.json";
        std::string shot = (dir / (name + ".png")).string();
        std::string args = " --scene " + std::to_string(index) + " --frames " + std::to_string(kFrame) +
                           " --at-frame " + std::to_string(kFrame) + " --screenshot " + shot + " --prefs " +
                           dir.path().string();
        if (!script.empty()) {
            test::WriteFile(dir / (name + ".json"), script);
            args += " --script " + (dir / (name + ".json")).string();
        }
        std::string convoy = (test::BinaryDir() / "app/convoy").string(), out;
        int code = test::RunCommand(convoy + " --headless" + args, out);
        headless = true;
        if (code != 0 && out.find("no offscreen OpenGL") != std::string::npos) {
            headless = false;
            if (test::RunCommand("command -v xvfb-run", out) != 0) {
                why = kNoGl;
                return nullptr;
            }
            code = test::RunCommand("xvfb-run -a -s '-screen 0 1280x720x24' " + convoy + args, out);
            if (code != 0 && out.find("no window could be opened") != std::string::npos) {
                why = kNoGl;
                return nullptr;
            }
        }
        EXPECT_EQ(code, 0) << out;
        auto image = Texture::Load(shot, why);
        // CONVOY_KEEP_SHOTS=DIR keeps the pictures, to look at.
        if (const char* keep = std::getenv("CONVOY_KEEP_SHOTS"); image && keep)
            std::filesystem::copy_file(shot, std::filesystem::path(keep) / ("demo-" + name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        return image;
    }

    struct Rgb {
        int r, g, b;
    };
    static Rgb At(const Texture& image, int x, int y) {
        uint32_t p = image.PixelAt(x, y);
        return {static_cast<int>(p >> 24 & 255), static_cast<int>(p >> 16 & 255),
                static_cast<int>(p >> 8 & 255)};
    }
    static int Distance(Rgb a, Color c) {
        auto ch = [](float v) { return static_cast<int>(std::lround(engine::Mathf::Clamp01(v) * 255)); };
        return std::max({std::abs(a.r - ch(c.r)), std::abs(a.g - ch(c.g)), std::abs(a.b - ch(c.b))});
    }
    // How far a pixel is from the nearest colour of the gradient between two colours.
    static int DistanceToGradient(Rgb p, Color a, Color b) {
        int best = 255;
        for (int i = 0; i <= 100; ++i)
            best = std::min(best, Distance(p, Color::Lerp(a, b, static_cast<float>(i) / 100)));
        return best;
    }
    // Pixels of the 3D view (left of the panel's right edge and below nothing of the UI excluded)
    // within `tolerance` of `c`.
    static int CountNear(const Texture& image, Color c, int tolerance, int left) {
        int n = 0;
        for (int y = 0; y < image.height() * 3 / 4; ++y)
            for (int x = left; x < image.width(); ++x)
                if (Distance(At(image, x, y), c) <= tolerance) ++n;
        return n;
    }

    // Of the lower half of the 3D view: ground and objects, no sky.
    static double MeanBrightness(const Texture& image, int left) {
        double sum = 0;
        int n = 0;
        for (int y = image.height() / 2; y < image.height(); y += 2)
            for (int x = left; x < image.width(); x += 2, ++n) {
                Rgb p = At(image, x, y);
                sum += p.r + p.g + p.b;
            }
        return n ? sum / n : 0;
    }

    // Canvas units to pixels: the canvas matches width and height half and half to 1280 x 720.
    static float UiScale(const Texture& image) {
        return std::sqrt(static_cast<float>(image.width()) / 1280.0f * static_cast<float>(image.height()) /
                         720.0f);
    }

    test::TempDir dir;
    bool headless = true; // the last picture came from a headless run at the fixed frame delta
};

TEST_F(DemoScene, DrawsSkyLitPrimitivesUiParticlesAndTracer) {
    std::string why;
    auto image = Shoot("plain", "", why);
    if (!image && why == kNoGl) GTEST_SKIP() << "no GL here, neither offscreen nor under Xvfb";
    ASSERT_TRUE(image) << why;
    const int w = image->width(), h = image->height();
    const float ui = UiScale(*image);

    std::set<uint32_t> colours;
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8)
            colours.insert(image->PixelAt(x, y));
    EXPECT_GE(colours.size(), 200u) << "a picture, not a blank";

    // The sky along the top, right of the panel: between the horizon's and the zenith's colours.
    const Color zenith = Color(0x2c / 255.f, 0x64 / 255.f, 0xc8 / 255.f),
                horizon = Color(0xcf / 255.f, 0xe2 / 255.f, 0xf4 / 255.f);
    for (int x = static_cast<int>(400 * ui); x < w; x += 40) {
        Rgb p = At(*image, x, 2);
        EXPECT_LE(DistanceToGradient(p, horizon, zenith), 4) << "sky at " << x << ",2";
        EXPECT_GT(p.b, p.r) << "sky at " << x << ",2";
    }

    // The coral crate under the orbiting camera's aim, at the centre: red, and lit beyond the
    // ambient light alone (which gives at most 0.48 of the colour).
    Rgb crate = At(*image, w / 2, h / 2);
    EXPECT_GT(crate.r, crate.g + 80) << "crate " << crate.r << "," << crate.g << "," << crate.b;
    EXPECT_GT(crate.r, crate.b + 80) << "crate " << crate.r << "," << crate.g << "," << crate.b;
    EXPECT_GT(crate.r, static_cast<int>(0xe0 * 0.48f) + 30) << "lit by the sun and the lamp";

    // The panel: opaque, at (24, 24) canvas units from the top left, 330 x 500; its right margin has
    // no children.
    const Color panel = Color(0x14 / 255.f, 0x26 / 255.f, 0x38 / 255.f);
    for (int y : {60, 300, 500})
        EXPECT_LE(Distance(At(*image, static_cast<int>(344 * ui), static_cast<int>(y * ui)), panel), 2)
            << "panel at " << y;
    EXPECT_GT(Distance(At(*image, static_cast<int>(364 * ui), static_cast<int>(300 * ui)), panel), 20)
        << "the scene right of the panel";

    // The fill bar, 290 wide at (44, 148), is animated from 0.35 full: at frame 40 of 1/60 s it is
    // half full (a window's frames take their own time, so only the start is sure there).
    const Color fill = Color(0xf2 / 255.f, 0xb7 / 255.f, 0x05 / 255.f),
                track = Color(0x0b / 255.f, 0x16 / 255.f, 0x24 / 255.f);
    const int barY = static_cast<int>(155 * ui);
    auto bar = [&](float along) { return At(*image, static_cast<int>((44 + 290 * along) * ui), barY); };
    EXPECT_LE(Distance(bar(0.01f), fill), 2) << "the fill's start";
    if (headless) {
        EXPECT_LE(Distance(bar(0.45f), fill), 2) << "filled past 0.35";
        EXPECT_LE(Distance(bar(0.6f), track), 2) << "not yet at 0.6";
    }

    // The gold coin burst and the cyan tracer, somewhere in the 3D view right of the panel.
    const int left = static_cast<int>(360 * ui);
    // (Lit orange and yellow surfaces come within 30 of the gold; the coins' centres are the gold itself.)
    EXPECT_GE(CountNear(*image, Color(1, 0xd3 / 255.f, 0x4d / 255.f), 16, left), 50) << "coin particles";
    EXPECT_GE(CountNear(*image, Color(0x38 / 255.f, 0xe1 / 255.f, 1), 20, left), 50) << "the tracer";
}

TEST_F(DemoScene, SliderDimsTheSunAndButtonRepaintsTheCrate) {
    std::string why;
    auto plain = Shoot("plain", "", why);
    if (!plain && why == kNoGl) GTEST_SKIP() << "no GL here, neither offscreen nor under Xvfb";
    ASSERT_TRUE(plain) << why;
    auto dark =
        Shoot("dark", R"({"steps": [{"wait": {"frame": 5}, "call": {"object": "Canvas/Panel/Sun Slider",
        "component": "Slider", "operation": "SetValue", "arg": 0}}]})",
              why);
    ASSERT_TRUE(dark) << why;
    auto amber =
        Shoot("amber", R"({"steps": [{"wait": {"frame": 5}, "call": {"object": "Canvas/Panel/Colour Button",
        "component": "Button", "operation": "Press"}}]})",
              why);
    ASSERT_TRUE(amber) << why;
    const int cx = plain->width() / 2, cy = plain->height() / 2;
    const float ui = UiScale(*plain);

    // Without the sun the ground and everything on it darken; the sky stays as it was.
    const int left = static_cast<int>(360 * ui);
    double sunny = MeanBrightness(*plain, left), dim = MeanBrightness(*dark, left);
    EXPECT_LT(dim, sunny * 0.8) << "mean brightness " << dim << " against " << sunny;
    Rgb lit = At(*plain, cx, cy), unlit = At(*dark, cx, cy);
    EXPECT_GT(unlit.r, unlit.g + 20) << "the crate still coral under the ambient and the lamp";
    // The slider's handle went to its left end: white there now, the dark track where it was.
    const int sliderY = static_cast<int>(285 * ui);
    EXPECT_LE(Distance(At(*dark, static_cast<int>(46 * ui), sliderY), Color::White()), 2) << "handle at 0";
    EXPECT_LE(Distance(At(*plain, static_cast<int>(189 * ui), sliderY), Color::White()), 2) << "handle at 1";
    EXPECT_GT(Distance(At(*dark, static_cast<int>(189 * ui), sliderY), Color::White()), 100);

    Rgb painted = At(*amber, cx, cy);
    EXPECT_GT(painted.g, lit.g + 60) << "amber after one press: " << painted.r << "," << painted.g << ","
                                     << painted.b;
    EXPECT_GT(painted.r, painted.b + 80);
}

} // namespace
