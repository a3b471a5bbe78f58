#pragma once

#include "game/driving/DrivingWorld.h"

#include <vector>

namespace engine {
class NavMeshAgent;
}
namespace game {
class ArmouredVanController;
class DrivingTaskController;
class VanController;
} // namespace game

namespace convoytest {

class ShowCounter;
class TestPlayerHealth;

// Boxes and agents on a walkable floor, in a fresh engine: for the robbers' and traffic tests.
engine::GameObject* Box(const char* name, engine::Vector3 position, engine::Vector3 size, int layer = 0,
                        engine::GameObject* parent = nullptr);
// A floor of `size` x `size` metres whose top is at y = 0, walkable for agents.
engine::GameObject* NavFloor(float size);
// A car-sized agent.
engine::NavMeshAgent* CarAgent(engine::GameObject* car);
inline float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
    return engine::Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

// The driving world with a convoy battle ready to go: a square van route of eight waypoints, the
// shooter who rides the van (FPS2) in the roster, the AI armoured van (inactive) with its roof
// mount, camera and three robbers' cars, the robbers-attack pop-up, the armoured-van panel and the
// blink panel. The driven van carries the VanController that hands over to it.
class ConvoyWorld : public drivingtest::DrivingWorld {
protected:
    ConvoyWorld();
    ~ConvoyWorld() override;

    // The battle task: drive the cash van; the hand-over comes `drivingTimer` seconds in.
    game::DrivingTaskController* AddBattleTask(float drivingTimer);
    void Seconds(double s) { engine_.RunFor(s); }

    engine::GameObject* route = nullptr;
    std::vector<engine::GameObject*> waypoints;
    engine::GameObject* rider = nullptr;
    engine::GameObject* riderBody = nullptr;
    TestPlayerHealth* riderHealth = nullptr;
    engine::GameObject* aiVan = nullptr;
    game::ArmouredVanController* convoy = nullptr;
    engine::GameObject* roofPoint = nullptr;
    engine::GameObject* roofMount = nullptr;
    engine::GameObject* roofCamera = nullptr;
    engine::GameObject* robbersParent = nullptr;
    std::vector<engine::GameObject*> robbers;
    engine::GameObject* attackPopUp = nullptr;
    engine::GameObject* armouredVanPanel = nullptr;
    engine::GameObject* blinkPanel = nullptr;
    ShowCounter* blinkShown = nullptr;
    game::VanController* vanController = nullptr;
};

} // namespace convoytest
