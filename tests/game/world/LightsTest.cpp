/*
 * Steps a lights controller at sixty frames a second and reads lamp brightness and brake material
 * back from the scene. The fixture builds a van with two dark lamps, wires them to the controller
 * and runs one frame, so the indicator tests start from a settled state. A test then switches an
 * indicator, steps the engine and compares intensities. The brake test builds a truck of its own
 * and works its lamps through the vehicle's input.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/LightsController.h"
#include "kits/vehicle/VehicleController.h"

#include <gtest/gtest.h>

using namespace engine;
using game::LightsController;

namespace {

class LightsTest : public ::testing::Test {
protected:
    Engine engine;
    // Members are initialised in declaration order and Lamp parents its lamp to the van, so the
    // van has to stay above both lamps.
    GameObject* van = GameObject::Create("Van");
    Light* left = Lamp("Left");
    Light* right = Lamp("Right");
    LightsController* lights = nullptr;

    LightsTest() {
        lights = van->AddComponent<LightsController>();
        lights->IndicatorLeftLight = left;
        lights->IndicatorRightLight = right;
        Step();
    }
    Light* Lamp(const char* name) {
        auto* l = GameObject::Create(name, &van->transform())->AddComponent<Light>();
        l->SetIntensity(0);
        return l;
    }
    void Step(int frames = 1) { engine.RunFrames(frames, 1.0 / 60); }
};

TEST_F(LightsTest, AnIndicatorBlinksEveryFortyFramesOrSo) {
    lights->SwitchLeftIndicator(true);
    float highest = 0;
    int turns = 0;
    // Starting as rising keeps the first brightening out of the count. Three blinks then turn
    // down, up, down, up, down, which makes five, and a sixth fits if another rise begins within
    // the 120 frames.
    bool rising = true;
    float last = left->intensity;
    for (int i = 0; i < 120; ++i) {
        Step();
        highest = std::max(highest, left->intensity);
        const bool nowRising = left->intensity > last;
        if (nowRising != rising) ++turns;
        rising = nowRising;
        last = left->intensity;
    }
    EXPECT_NEAR(highest, 2.0f, 0.15f);
    EXPECT_GE(turns, 5) << "three blinks in two seconds: up, down, up, down, up, down";
    EXPECT_LE(turns, 6);
    EXPECT_EQ(right->intensity, 0) << "only the left lamp";
}

TEST_F(LightsTest, SwitchingToTheOtherSideStopsTheFirstOnTheNextFrame) {
    lights->SwitchLeftIndicator(true);
    Step(10);
    ASSERT_GT(left->intensity, 0.5f);
    lights->SwitchRightIndicator(true);
    Step(1);
    EXPECT_EQ(left->intensity, lights->minIntensity);
    Step(5);
    EXPECT_EQ(left->intensity, lights->minIntensity);
    EXPECT_GT(right->intensity, 0.3f);
}

TEST_F(LightsTest, HazardsBlinkTogetherAndSwitchOffTogether) {
    lights->SwitchBothIndicators(true);
    for (int i = 0; i < 30; ++i) {
        Step();
        EXPECT_FLOAT_EQ(left->intensity, right->intensity) << "frame " << i;
    }
    lights->SwitchBothIndicators(false);
    Step(2);
    EXPECT_EQ(left->intensity, 0);
    EXPECT_EQ(right->intensity, 0);
    EXPECT_EQ(lights->_indicatorType, LightsController::IndicatorType::none);
}

TEST_F(LightsTest, NothingBlinksOnAVehicleOutOfPlay) {
    van->SetActive(false);
    // The request arrives while the van is inactive. Ten frames are enough to pass 0.5 in the
    // switching test, so a dark lamp here means the request was dropped, not delayed.
    lights->SwitchLeftIndicator(true);
    van->SetActive(true);
    Step(10);
    EXPECT_EQ(left->intensity, 0);
}

TEST_F(LightsTest, TheBrakeLampsLightWithThePedal) {
    auto on = std::make_shared<Material>();
    auto off = std::make_shared<Material>();
    GameObject* truck = GameObject::Create("Truck");
    auto* lamps = GameObject::Create("Brake Lamps", &truck->transform())->AddComponent<MeshRenderer>();
    auto* vehicle = truck->AddComponent<kits::VehicleController>();
    auto* brakes = truck->AddComponent<LightsController>();
    brakes->BrakeLightsRenderer = lamps;
    brakes->BrakeLightsOnMaterial = on;
    brakes->BrakeLightsOffMaterial = off;
    Step();
    EXPECT_EQ(lamps->sharedMaterial(), off);
    // The third value alone has to light the lamps, and the second alone has to put them out
    // again.
    vehicle->SetInput(0, 0, 1, 0);
    Step();
    EXPECT_EQ(lamps->sharedMaterial(), on);
    vehicle->SetInput(0, 1, 0, 0);
    Step();
    EXPECT_EQ(lamps->sharedMaterial(), off);
}

} // namespace
