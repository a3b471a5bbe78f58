/*
 * Runs the van battle: the van drives a closed ring of waypoints, the robbers' cars chase it, and
 * the player rides on top. Start gathers the references and picks the waypoint and direction to
 * begin with; StartAttack waits for that, then runs Move and activateFPSPlayer side by side. Move
 * ticks once a second, steering van and robbers and dropping the dead from enemyAgents; when that
 * list is empty, AllEnemiesDown signals the win. Update watches for the player being changed for
 * another one, then undoes the mounting and parks the van.
 */
#include "game/world/ArmouredVanController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/Fields.h"
#include "game/audio/GamePlaySoundManager.h"
#include "game/fps/ArmouredInputControl.h"
#include "game/fps/ArmouredRigidbody.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/EnemyVehicleAttack.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/PlayerController.h"

#include <algorithm>
#include <limits>

namespace game {

CONVOY_REGISTER(ArmouredVanController)

void ArmouredVanController::Reflect(engine::TypeBuilder<ArmouredVanController>& t) {
    using A = ArmouredVanController;
    t.Field("m_levelUIManager", &A::m_levelUIManager);
    t.Field("m_playerController", &A::m_playerController);
    t.Field("FPSTransform", &A::FPSTransform);
    t.Field("FPSTargetParent", &A::FPSTargetParent);
    t.Field("fpsCamera", &A::fpsCamera);
    t.Field("waypointManagerParent", &A::waypointManagerParent);
    t.Field("currentWaypointIndex", &A::currentWaypointIndex);
    t.Field("currentWaypoint", &A::currentWaypoint);
    t.Field("direction", &A::direction);
    t.Field("stoppingDistance", &A::stoppingDistance);
    t.Field("agent", &A::agent);
    t.Field("m_fpsRigidbodyWalker", &A::m_fpsRigidbodyWalker);
    t.Field("FPSCameraObj", &A::FPSCameraObj);
    t.Field("m_InputControl", &A::m_InputControl);
    t.Field("nextPoint", &A::nextPoint);
    t.Field("enemyParent", &A::enemyParent);
    t.Field("enemyAgents", &A::enemyAgents);
    t.Field("firstEnemyStoppingDistance", &A::firstEnemyStoppingDistance);
    t.Field("hasInitialized", &A::hasInitialized);
    t.Field("range", &A::range);
    t.Operation("StartAttack", &A::StartAttack);
    t.Operation("SetSound", &A::SetSound);
    t.Operation("ActivateEnemyAttack", &A::ActivateEnemyAttack);
    t.Operation("MoveOnWaypoints", &A::MoveOnWaypoints);
    t.Operation("ChangeDestination", &A::ChangeDestination);
    t.Operation("ChangeEnemyDestination", &A::ChangeEnemyDestination);
    t.Operation("ActivatingAttack", &A::ActivatingAttack);
    t.Operation("Move", &A::Move);
    t.Operation("activateFPSPlayer", &A::activateFPSPlayer);
}

int ArmouredVanController::WaypointCount() const {
    engine::Transform* route = waypointManagerParent;
    return route ? route->childCount() : 0;
}

// Returns null outside the route, which lets getNextPoint probe past either end.
engine::Transform* ArmouredVanController::Waypoint(int index) const {
    engine::Transform* route = waypointManagerParent;
    return route && index >= 0 && index < route->childCount() ? route->GetChild(index) : nullptr;
}

void ArmouredVanController::Start() {
    GameController* gc = GameController::instance;
    // The game controller's route replaces one set on the van, whereas the UI and player
    // references below are filled in only if empty.
    if (gc)
        if (engine::GameObject* route = gc->VanWaypointManager) waypointManagerParent = &route->transform();
    if (!m_levelUIManager) m_levelUIManager = LevelsUIManager::instance;
    if (gc && !m_playerController) m_playerController = gc->m_playerController;
    agent = GetComponent<engine::NavMeshAgent>();
    if (LevelsUIManager* ui = m_levelUIManager)
        if (engine::GameObject* panel = ui->armouredVanUI) panel->SetActive(false);
    // Rebuilt from the direct children of enemyParent. Their order matters, as a car's place in
    // the list sets how far behind the van it keeps.
    enemyAgents.clear();
    if (engine::Transform* parent = enemyParent)
        for (engine::Transform* child : parent->children())
            if (auto* a = child->gameObject().GetComponent<engine::NavMeshAgent>()) enemyAgents.emplace_back(a);
    if (enemyAgents.empty())
        engine::Log::Warning("ArmouredVanController on '", gameObject().Path(),
                             "': no robbers' cars under enemyParent; the battle ends as it starts");
    const int count = WaypointCount();
    if (count == 0)
        engine::Log::Warning("ArmouredVanController on '", gameObject().Path(),
                             "': the van route has no waypoints; the van will not move");
    // getNextPoint returns -1 for an empty route; the clamp makes that 0, and Waypoint(0) is then
    // null, so the van stays put.
    currentWaypointIndex = std::clamp(getNextPoint(), 0, std::max(count - 1, 0));
    // Comes last because ActivatingAttack waits for it before using the values set above.
    hasInitialized = true;
}

// Finds the waypoint nearest to the van, compares its two neighbours and returns the one lying
// more nearly ahead. It also sets `direction`, so the van goes on round the ring the way it is
// facing.
int ArmouredVanController::getNextPoint() {
    const int count = WaypointCount();
    if (count == 0) return -1;
    const engine::Vector3 here = transform().position();
    int best = -1;
    float nearest = std::numeric_limits<float>::max();
    // Searches only around nextPoint: with nextPoint 5 and range 3 it tries 2 to 7. Indices off
    // the route are skipped and do not wrap.
    for (int i = nextPoint - range; i <= nextPoint + range - 1; ++i) {
        engine::Transform* w = Waypoint(i);
        if (!w) continue;
        float d = engine::Vector3::Distance(here, w->position());
        if (d < nearest) nearest = d, best = i;
    }
    // The route is a ring. With 6 waypoints and the nearest being 0, the neighbours are 5 and 1;
    // with 5 they are 4 and 0.
    const int previous = best - 1 < 0 ? count - 1 : (best - 1) % count;
    const int following = (best + 1) % count;
    const engine::Vector3 forward = transform().forward();
    // The vector runs from the waypoint to the van, so a larger angle means further ahead: a
    // waypoint straight in front gives 180 degrees, one straight behind gives 0. Equal angles go
    // to the previous one.
    const float followingAngle = engine::Vector3::Angle(forward, here - Waypoint(following)->position());
    const float previousAngle = engine::Vector3::Angle(forward, here - Waypoint(previous)->position());
    if (followingAngle > previousAngle) {
        direction = 1;
        return following;
    }
    direction = -1;
    return previous;
}

// May be called before Start has run; the sequence waits for hasInitialized.
void ArmouredVanController::StartAttack() { StartSequence("ActivatingAttack", ActivatingAttack()); }

engine::Sequence ArmouredVanController::ActivatingAttack() {
    co_await engine::WaitUntil([this] { return hasInitialized; });
    if (LevelsUIManager* ui = m_levelUIManager)
        if (engine::GameObject* popUp = ui->attackPopUp) popUp->SetActive(false);
    // Move loops for as long as the van is active, so it runs as a sequence of its own and does
    // not hold up the rider.
    StartSequence("Move", Move());
    StartSequence("activateFPSPlayer", activateFPSPlayer());
}

// Sets the scene once, placing the van on its first waypoint and waking the robbers, then keeps
// ticking until the van is inactive or Park stops it by name.
engine::Sequence ArmouredVanController::Move() {
    if (engine::Transform* start = Waypoint(currentWaypointIndex)) {
        engine::Vector3 p = start->position();
        // Keeps the van's own height, so waypoints may sit above or below the road.
        p.y = transform().position().y;
        if (engine::NavMeshAgent* a = agent)
            a->Warp(p);
        else
            transform().SetPosition(p);
    }
    for (size_t i = 0; i < enemyAgents.size(); ++i)
        if (engine::NavMeshAgent* robber = enemyAgents[i]) {
            robber->gameObject().SetActive(true);
            // Staggers the cars so that they queue up instead of crowding one spot: with a first
            // distance of 8 they stop 8, 18 and 28 away.
            robber->stoppingDistance = firstEnemyStoppingDistance + 10.0f * static_cast<float>(i);
        }
    // The robbers leave the van's world: they drive on their own now.
    if (engine::Transform* robbers = enemyParent) robbers->SetParent(nullptr);
    // The van already stands on currentWaypointIndex, so it is sent on to the one after it.
    ChangeDestination();
    // Starts at once and repeats every 3 seconds with a new random pitch, until Park cancels it.
    InvokeRepeating("SetSound", 0, 3);
    // Gives the player 3 seconds before the robbers' guns are enabled.
    Invoke("ActivateEnemyAttack", 3);
    while (gameObject().activeInHierarchy()) {
        MoveOnWaypoints();
        co_await engine::WaitSeconds(1);
    }
}

// Steps one waypoint along the ring in the chosen direction. With 6 waypoints, 5 going forwards
// leads to 0, and 0 going backwards leads to 5. The index therefore stays on the route and the
// waypoint can be used without a null check.
void ArmouredVanController::ChangeDestination() {
    const int count = WaypointCount();
    if (count == 0) return; // no waypoints, no moves
    const int next = currentWaypointIndex + direction;
    currentWaypointIndex = next < 0 ? count - 1 : next % count;
    currentWaypoint = Waypoint(currentWaypointIndex);
    if (engine::NavMeshAgent* a = agent) {
        a->SetDestination(currentWaypoint->position());
        a->Resume();
    }
}

// One tick of the battle, run each second by Move, so an arrival or a death can be noticed up to a
// second late.
void ArmouredVanController::MoveOnWaypoints() {
    if (engine::Transform* w = currentWaypoint)
        if (engine::Vector3::Distance(transform().position(), w->position()) < stoppingDistance) ChangeDestination();
    // Backwards, so that a robber taken off the list leaves the ones still to visit where they are.
    for (int i = static_cast<int>(enemyAgents.size()) - 1; i >= 0; --i) {
        engine::NavMeshAgent* robber = enemyAgents[i];
        // A robber that no longer exists goes through as well, so that it is struck off. One that
        // exists but is inactive is passed over and keeps its place, which means the battle is not
        // won while it is on the list.
        if (!robber || robber->gameObject().activeInHierarchy()) ChangeEnemyDestination(i);
    }
    // A battle without robbers (content that gave it none) is won at once instead of never.
    if (enemyAgents.empty()) AllEnemiesDown();
}

void ArmouredVanController::AllEnemiesDown() {
    // An empty list brings every later tick here again; the flag makes the panel appear once.
    if (allDown_) return;
    allDown_ = true;
    if (LevelsUIManager* ui = m_levelUIManager) ui->EnableBlinkPanel();
}

// Sends a living robber towards the van, or strikes a dead one off the list and closes the gap. An
// index out of range is ignored.
void ArmouredVanController::ChangeEnemyDestination(int enemyIndex) {
    if (enemyIndex < 0 || enemyIndex >= static_cast<int>(enemyAgents.size())) return;
    engine::NavMeshAgent* robber = enemyAgents[enemyIndex];
    // A robber taken out of the scene counts as dead.
    auto* health = robber ? robber->GetComponent<EnemyVehicleCharacterDamage>() : nullptr;
    // A car without a damage component counts as alive.
    if (robber && (!health || !health->isDead)) {
        // This is the van's position at this moment, not a target to follow, so it has to be
        // renewed every tick.
        robber->SetDestination(transform().position());
        return;
    }
    if (robber) robber->Stop();
    // Moves the later cars down by one, which is why the caller walks the list from the back.
    enemyAgents.erase(enemyAgents.begin() + enemyIndex);
    RestaggerEnemies();
    if (enemyAgents.empty()) AllEnemiesDown();
}

// Hands out the distances again by the new places: when the car at 8 falls out, those at 18 and 28
// move up to 8 and 18.
void ArmouredVanController::RestaggerEnemies() {
    for (size_t j = 0; j < enemyAgents.size(); ++j)
        if (engine::NavMeshAgent* robber = enemyAgents[j])
            robber->stoppingDistance = firstEnemyStoppingDistance + 10.0f * static_cast<float>(j);
}

void ArmouredVanController::Update() {
    // Only a later task's player ends the ride; the rider hidden for a moment (a pop-up) does not.
    PlayerController* players = m_playerController;
    engine::GameObject* rider = rider_;
    // Needs a rider that was mounted, is now hidden, and a current player other than FPS2.
    // ReleaseRider clears rider_, so this runs once per ride.
    if (rider && !rider->activeInHierarchy() && players && !players->isPlayerEqualTo(PlayerName::FPS2)) {
        ReleaseRider();
        Park();
    }
}

void ArmouredVanController::Park() {
    // The story has moved on: the van stops where it is, and its engine is no longer heard.
    StopSequence("Move");
    // Must go before the sound is stopped, or the next repeat would start the engine again within
    // 3 seconds.
    CancelInvoke("SetSound");
    if (engine::NavMeshAgent* a = agent) a->Stop();
    if (GamePlaySoundManager* cues = GamePlaySoundManager::Current()) cues->StopTruckEngineSound();
}

// Undoes what activateFPSPlayer did to the parts in carried_: parent, position freeze and
// obstacle. A part that no longer exists is skipped, and one whose old parent is gone stays where
// it hangs.
void ArmouredVanController::ReleaseRider() {
    for (const Carried& c : carried_) {
        engine::GameObject* part = c.part;
        if (!part) continue;
        if (engine::Transform* home = c.home) part->transform().SetParent(home, true);
        if (auto* rigidbody = part->GetComponent<engine::Rigidbody>())
            rigidbody->SetConstraints(rigidbody->constraints() & ~engine::RigidbodyConstraints::FreezePosition);
        // Switched on again only if it was on before the ride.
        if (auto* obstacle = part->GetComponent<engine::NavMeshObstacle>(); obstacle && c.obstacleOn)
            obstacle->SetEnabled(true);
    }
    if (ArmouredRigidbody* walker = m_fpsRigidbodyWalker) walker->parentState = false;
    carried_.clear();
    rider_ = nullptr;
}

void ArmouredVanController::OnDisable() {
    // Covers a van that is disabled without being parked first.
    if (GamePlaySoundManager* cues = GamePlaySoundManager::Current()) cues->StopTruckEngineSound();
}

void ArmouredVanController::SetSound() {
    // The truck's engine, at a slightly varying pitch while it drives.
    if (GamePlaySoundManager* cues = GamePlaySoundManager::Current())
        cues->PlayTruckEngineSound(true, std::uniform_real_distribution<float>(0.7f, 0.9f)(random_));
}

// Reaches the robbers still on the list; those struck off in the first seconds are left out.
void ArmouredVanController::ActivateEnemyAttack() {
    for (engine::NavMeshAgent* robber : enemyAgents)
        if (robber)
            if (auto* gun = robber->GetComponent<EnemyVehicleAttack>()) gun->SetEnabled(true);
}

// Makes FPS2 the current player and, if its entry has isPressureBrake set, fixes that player to
// the van's mount. It works in two stages a second apart, and what ReleaseRider needs is noted
// before each change of parent.
engine::Sequence ArmouredVanController::activateFPSPlayer() {
    PlayerController* players = m_playerController;
    // Without a player controller the van still drives, because Move is a separate sequence.
    if (!players) co_return;
    players->SetPlayer(PlayerName::FPS2);
    const VehicleProperties* entry = players->current();
    const bool rides = entry && entry->isPressureBrake;
    if (rides)
        if (GameController* gc = GameController::instance)
            if (engine::Transform* camera = fpsCamera) {
                gc->ChangeFpsCamera(&camera->gameObject());
                camera->gameObject().SetActive(true);
            }
    players->ActivateFPS();
    co_await engine::WaitSeconds(1);
    // Read again because the current player may have changed during the wait. Leaving here keeps
    // rider_ unset, so Update has nothing to release.
    entry = players->current();
    if (!entry || !entry->isPressureBrake) co_return;
    players->SetPlayerStartingPoint(FPSTransform);
    engine::Transform* mount = FPSTargetParent;
    engine::GameObject* root = players->m_player();
    engine::GameObject* body = nullptr;
    if (auto* walker = root ? root->GetComponentInChildren<ArmouredRigidbody>(true) : nullptr) {
        m_fpsRigidbodyWalker = walker;
        FPSCameraObj = walker->CameraObj;
        m_InputControl = walker->InputComponent;
        body = &walker->gameObject();
        if (engine::GameObject* camera = FPSCameraObj) {
            // The old parent must be noted before SetParent replaces it. The camera is carried
            // separately from the body, so both hang on the mount directly.
            carried_.push_back({camera, camera->transform().parent()});
            if (mount) camera->transform().SetParent(mount, true);
            camera->transform().SetLocalScale(engine::Vector3::One());
        }
        walker->parentState = true;
    } else {
        // A rider without a movement body of its own: the player object itself rides the roof.
        body = PlayerController::FirstPersonPlayerObject(*entry);
        FPSCameraObj = body;
    }
    if (!body) co_return;
    // Skipped when the camera object is the body itself, so that one object is not listed twice.
    if (body != FPSCameraObj.get()) carried_.push_back({body, body->transform().parent()});
    // Records the obstacle's state on the body's entry, the last one added. It has to happen
    // before the obstacle is switched off below, or it would be noted as off.
    if (auto* obstacle = body->GetComponent<engine::NavMeshObstacle>(); obstacle && !carried_.empty())
        carried_.back().obstacleOn = obstacle->enabled();
    // From here on Update watches for the end of the ride. It follows the player's root object,
    // not the body that now hangs on the van.
    rider_ = root;
    if (mount) body->transform().SetParent(mount, true);
    if (LevelsUIManager* ui = m_levelUIManager) ui->SelectWeapon(5);
    if (auto* obstacle = body->GetComponent<engine::NavMeshObstacle>()) obstacle->SetEnabled(false);
    // Adds the position freeze to the constraints already there, so physics does not push the
    // rider off the mount.
    if (auto* rigidbody = body->GetComponent<engine::Rigidbody>())
        rigidbody->SetConstraints(rigidbody->constraints() | engine::RigidbodyConstraints::FreezePosition);
}

} // namespace game
