// A level at dusk: while its TimeOfDay is active the sky glows at the horizon, the sun sinks and the
// street lamps light; when it goes the day comes back as it was.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "game/world/TimeOfDay.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Signed and wider than a byte, so that adding a margin such as 30 to a channel cannot wrap round.
struct Rgb {
    int r, g, b;
};

Rgb Pixel(const Texture& image, int x, int y) {
    // Red sits in the top byte and the lowest byte is left out: 0xFF804010 gives 255, 128, 64.
    uint32_t p = image.PixelAt(x, y);
    return {static_cast<int>((p >> 24) & 255), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}

TEST(TimeOfDay, DuskLightsTheLampsAndTheDayReturns) {
    Engine engine;
    auto* settings = GameObject::Create("Render Settings")->AddComponent<RenderSettings>();
    settings->skyTopColor = Color(0.24f, 0.44f, 0.66f);
    settings->skyHorizonColor = Color(0.66f, 0.78f, 0.87f);
    auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
    sun->transform().SetEulerAngles({48, 35, 0});
    sun->intensity = 1.1f;
    auto* lamp = GameObject::Create("Lamp Light")->AddComponent<Light>();
    lamp->type = LightType::Point;
    lamp->intensity = 0;
    // Differs from the lamp in name alone, so it shows how the lamps are picked.
    auto* other = GameObject::Create("Brake Light")->AddComponent<Light>();
    other->type = LightType::Point;
    other->intensity = 0;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().SetEulerAngles({-3, 0, 0}); // looking at the horizon
    cam->AddComponent<Camera>();
    GameObject* level = GameObject::Create("Level 3");
    // Switched off before the component is added, so the day can be measured first.
    level->SetActive(false);
    auto* dusk = level->AddComponent<game::TimeOfDay>();
    // Where no offscreen context is to be had the pixel checks are skipped, while the checks on
    // the lights still run.
    bool gl = RenderSystem::Get().UseOffscreenGl(64, 64);
    auto horizon = [&] {
        // A frame has to be drawn before there are pixels to read.
        engine.Tick(1.0 / 60);
        auto image = RenderSystem::Get().ReadPixels();
        return image ? Pixel(*image, 32, 28) : Rgb{0, 0, 0};
    };
    // Must come before the level is activated, as it is the reference for both later readings.
    Rgb day = horizon();

    level->SetActive(true);
    EXPECT_FLOAT_EQ(lamp->intensity, dusk->lampIntensity);
    EXPECT_FLOAT_EQ(other->intensity, 0) << "only the lamps by name";
    EXPECT_FLOAT_EQ(sun->intensity, dusk->sunIntensity);
    // The height of a unit direction is the sine of its slope, so -0.1 to -0.4 means about 6 to 24
    // degrees, against 48 by day.
    EXPECT_LT(sun->transform().forward().y, -0.1f) << "still above the horizon";
    EXPECT_GT(sun->transform().forward().y, -0.4f) << "low";
    if (gl) {
        Rgb evening = horizon();
        EXPECT_GT(evening.r, evening.b + 30) << "an orange horizon";
        EXPECT_LT(day.r, day.b) << "a blue one by day";
    }

    // Deactivation alone must restore the lamp, the sun's strength and angle, and the sky.
    level->SetActive(false);
    EXPECT_FLOAT_EQ(lamp->intensity, 0);
    EXPECT_FLOAT_EQ(sun->intensity, 1.1f);
    EXPECT_NEAR(sun->transform().eulerAngles().x, 48, 0.01f);
    EXPECT_EQ(settings->skyHorizonColor, Color(0.66f, 0.78f, 0.87f));
    if (gl) {
        Rgb again = horizon();
        EXPECT_NEAR(again.r, day.r, 1);
        EXPECT_NEAR(again.b, day.b, 1);
    }
}

} // namespace
