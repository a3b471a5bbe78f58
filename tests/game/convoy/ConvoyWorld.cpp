/*
 * Builds the scene the convoy tests share, with small helpers for boxes, a walkable floor and
 * car-sized agents. On top of the driving world the constructor adds the floor, the route, the
 * rider, the HUD panels and the AI van with its roof and robbers, and last links the driven van to
 * the AI van. It starts nothing: a test adds the battle task, starts the level and lets time run
 * until the hand-over. The pointers kept in the fixture own nothing.
 */
#include "ConvoyWorld.h"

#include "TestPlayerHealth.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/BoxCollider.h"
#include "game/missions/DrivingTaskController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/ResetBlink.h"
#include "game/world/ArmouredVanController.h"
#include "game/world/EnemyVehicleAttack.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/PlayerConfig.h"
#include "game/world/PlayerController.h"
#include "game/world/VanController.h"

#include <cmath>

using namespace engine;

namespace convoytest {

GameObject* Box(const char* name, Vector3 position, Vector3 size, int layer, GameObject* parent) {
    GameObject* o = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    // Set after parenting and in world space, so a box under a parent still stands at the position
    // given.
    o->transform().SetPosition(position);
    o->SetLayer(layer);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
}

GameObject* NavFloor(float size) {
    GameObject* floor = GameObject::Create("Nav Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    auto* source = floor->AddComponent<NavMeshSource>();
    // The walkable area comes from the source's own size, as the floor carries no collider. At y =
    // -0.5 and 1 m thick, its top lies at 0.
    source->useColliders = false;
    source->size = {size, 1, size};
    return floor;
}

NavMeshAgent* CarAgent(GameObject* car) {
    auto* a = car->AddComponent<NavMeshAgent>();
    a->radius = 1.2f;
    a->height = 1.6f;
    // With speed and acceleration both 8, a car needs 1 s to reach full speed and about 4 m to
    // stop; the braking test depends on this.
    a->speed = 8;
    a->acceleration = 8;
    a->angularSpeed = 120;
    return a;
}

ConvoyWorld::ConvoyWorld() {
    NavMesh::SetCacheDirectory({});
    // The numbers must agree with the layers set below: the rider is on 20, the robbers on 13, and
    // the guns search 0, 11 and 20.
    engine_.SetLayerName(11, "PlayerBody");
    engine_.SetLayerName(13, "NPCs");
    engine_.SetLayerName(14, "Traffic");
    engine_.SetLayerName(20, "PlayerTarget");
    GameObject* floor = NavFloor(200);
    // The floor comes from a free function and not from the fixture's Create, so it is entered in
    // roots_ by hand.
    roots_.push_back(floor);

    // The van route: a square of 60 m, eight waypoints, driven anticlockwise seen from above.
    route = Create("Van Route");
    // The order here fixes the indices the tests use: (30, 0, 0) is index 2 and (0, 0, 30) is
    // index 4. Names count from 1, so index 2 is called Waypoint 3.
    const Vector3 corners[] = {{0, 0, -30},  {30, 0, -30}, {30, 0, 0},  {30, 0, 30},
                               {0, 0, 30},   {-30, 0, 30}, {-30, 0, 0}, {-30, 0, -30}};
    for (Vector3 c : corners) {
        GameObject* w = Create("Waypoint " + std::to_string(waypoints.size() + 1), route);
        w->SetTag("VanWaypoint");
        w->SetLayer(2);
        w->transform().SetPosition(c);
        auto* trigger = w->AddComponent<BoxCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetSize({8, 3, 8});
        // Raised by half its height, so the trigger spans 0 to 3 m above the ground.
        trigger->SetCenter({0, 1.5f, 0});
        waypoints.push_back(w);
    }
    gc->VanWaypointManager = route;

    // The shooter who rides the van.
    GameObject* roster = &players->gameObject();
    rider = Create("FPS Rider", roster);
    riderBody = Create("Player", rider);
    riderBody->SetTag("Player");
    riderBody->SetLayer(20);
    auto* riderCollider = riderBody->AddComponent<BoxCollider>();
    riderCollider->SetSize({0.6f, 1.8f, 0.6f});
    riderCollider->SetCenter({0, 0.9f, 0}); // from the feet up
    // Shots take 10 to 20 points each, so the rider outlasts thousands of them and no test ends in
    // his death.
    riderHealth = MakePlayerHealth(riderBody, 100000);
    players->Vehicles.push_back({game::PlayerName::FPS2, rider, {canvasFps}, true});

    // The HUD pieces of the battle.
    attackPopUp = Create("Attack PopUp", ui);
    attackPopUp->SetActive(false);
    armouredVanPanel = Create("Armoured Van Panel", ui);
    blinkPanel = Create("Blink", ui);
    blinkPanel->SetActive(false);
    hud->blinkPanel = blinkPanel->AddComponent<game::ResetBlink>();
    blinkShown = blinkPanel->AddComponent<ShowCounter>();
    hud->attackPopUp = attackPopUp;
    hud->armouredVanUI = armouredVanPanel;

    // The armoured van that takes over, with its roof and its robbers.
    aiVan = Create("Armoured Van AI");
    // Off from the start, because the tests take its activation as the sign of the hand-over.
    aiVan->SetActive(false);
    CarAgent(aiVan);
    convoy = aiVan->AddComponent<game::ArmouredVanController>();
    roofMount = Create("Roof", aiVan);
    roofMount->transform().SetLocalPosition({0, 2.2f, -1});
    roofPoint = Create("Roof Point", roofMount);
    roofCamera = Create("Roof Camera", aiVan);
    roofCamera->transform().SetLocalPosition({0, 3.8f, -1});
    roofCamera->SetActive(false);
    convoy->FPSTransform = &roofPoint->transform();
    convoy->FPSTargetParent = &roofMount->transform();
    convoy->fpsCamera = &roofCamera->transform();
    robbersParent = Create("Robbers", aiVan);
    for (int i = 0; i < 3; ++i) {
        GameObject* car = Create("Robber Car " + std::to_string(i + 1), robbersParent);
        // Side by side at x = -4, 0 and 4, all 25 m behind the van.
        car->transform().SetLocalPosition({-4.0f + 4.0f * i, 0, -25});
        car->SetLayer(13);
        car->SetActive(false);
        CarAgent(car);
        auto* gun = car->AddComponent<game::EnemyVehicleAttack>();
        gun->burstShots = 3;
        gun->eyeHeight = 1.0f;
        // The robbers' own layer 13 is left out, so one car is no target for the guns of another.
        gun->searchMask = LayerMask((1u << 0) | (1u << 11) | (1u << 20));
        // The gun starts disabled; the convoy turns it on 3 s after the attack begins.
        gun->SetEnabled(false);
        car->AddComponent<game::EnemyVehicleCharacterDamage>();
        robbers.push_back(car);
    }
    convoy->enemyParent = &robbersParent->transform();

    vanController = van->AddComponent<game::VanController>();
    vanController->m_armouredVanController = convoy;
}

ConvoyWorld::~ConvoyWorld() = default;

game::DrivingTaskController* ConvoyWorld::AddBattleTask(float drivingTimer) {
    GameObject* task = AddTask("A-DrivingTask");
    auto* config = task->AddComponent<game::PlayerConfig>();
    config->m_playerName = game::PlayerName::BankCashVan;
    auto* driving = task->AddComponent<game::DrivingTaskController>();
    driving->shouldBattle = true;
    driving->shouldKeepWaypointsTrack = true;
    driving->drivingTimer = drivingTimer;
    // A second task, so that the driving task is not the last one of the level.
    AddTask("B-ShootingTask");
    return driving;
}

} // namespace convoytest
