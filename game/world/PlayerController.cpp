/*
 * Keeps the roster of playable entries and switches the scene from one to another. The shared
 * state is currentVehicleNo, which current() turns into an entry, or null, for the methods that
 * act on the player. An entry is selected first, then placed with SetPlayerStartingPoint if it
 * needs a new pose, then put in play by LockVehicles, which also moves the HUD panels, audio
 * listener, minimap and vehicle camera to it. Cameras and the minimap are looked up through
 * GameController::instance at each call, and missing ones are skipped. ActivateFPS is a second way
 * in that does not deactivate the other entries.
 */
#include "game/world/PlayerController.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"
#include "game/audio/GamePlaySoundManager.h"
#include "game/core/Constants.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/MyVehicleController.h"
#include "game/world/MyVehicleViewConfig.h"
#include "game/world/VehicleCameraAngles.h"
#include "kits/minimap/MiniMap.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleStandardInput.h"

namespace game {

CONVOY_REGISTER(PlayerController)

void PlayerController::Reflect(engine::TypeBuilder<PlayerController>& t) {
    using P = PlayerController;
    t.Field("Vehicles", &P::Vehicles);
    t.Field("currentVehicleNo", &P::currentVehicleNo);
    t.Field("newTransform", &P::newTransform);
    t.Operation("SetPlayerStartingPoint", &P::SetPlayerStartingPoint);
    t.Operation("LockUIs", &P::LockUIs);
    t.Operation("LockVehicles", &P::LockVehicles);
    t.Operation("ActivateFPS", &P::ActivateFPS);
}

namespace {

// Asks for the state in the hierarchy, so an object whose own flag is on still counts as inactive
// while a parent is off.
bool ActiveInScene(const engine::GameObject* o) { return o && o->activeInHierarchy(); }

void SetActive(engine::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}

void EnableListener(engine::GameObject* cameraObject, bool enabled) {
    if (!cameraObject) return;
    if (auto* listener = cameraObject->GetComponent<engine::AudioListener>()) listener->SetEnabled(enabled);
}

engine::GameObject* FpsCameraObject() {
    GameController* gc = GameController::instance;
    return gc ? gc->fpsCamera.get() : nullptr;
}

kits::VehicleCameraController* VehicleCamera() {
    GameController* gc = GameController::instance;
    return gc ? gc->vehicleCamera.get() : nullptr;
}

} // namespace

// Switching the entries off lets the first LockVehicles find its player inactive and run the full
// switch, which it skips for an active one.
void PlayerController::Awake() {
    for (const VehicleProperties& e : Vehicles)
        SetActive(e.VehicleObject, false);
}

VehicleProperties* PlayerController::current() {
    // Covers both -1 from a failed lookup and an index past the end: with six entries only 0 to 5
    // name one.
    if (currentVehicleNo < 0 || static_cast<size_t>(currentVehicleNo) >= Vehicles.size()) return nullptr;
    return &Vehicles[static_cast<size_t>(currentVehicleNo)];
}

const VehicleProperties* PlayerController::current() const {
    return const_cast<PlayerController*>(this)->current();
}

engine::GameObject* PlayerController::m_player() const {
    const VehicleProperties* e = current();
    return e ? e->VehicleObject.get() : nullptr;
}

void PlayerController::SetPlayerObject(engine::GameObject* object) {
    if (VehicleProperties* e = current()) e->VehicleObject = object;
}

bool PlayerController::isPlayerEqualTo(PlayerName name) const {
    const VehicleProperties* e = current();
    return e && e->m_playerName == name;
}

// The first match wins when a name occurs twice, so a later duplicate is not found by name.
int PlayerController::getVehicleIndex(PlayerName name) const {
    for (size_t i = 0; i < Vehicles.size(); ++i)
        if (Vehicles[i].m_playerName == name) return static_cast<int>(i);
    return -1;
}

engine::GameObject* PlayerController::getVehicle(PlayerName name) const {
    int i = getVehicleIndex(name);
    return i < 0 ? nullptr : Vehicles[static_cast<size_t>(i)].VehicleObject.get();
}

// An unknown name still replaces the selection with -1, so current() gives null until a later
// selection succeeds.
void PlayerController::SetPlayer(PlayerName name) { currentVehicleNo = getVehicleIndex(name); }

void PlayerController::SetVehicle(PlayerName name) {
    currentVehicleNo = getVehicleIndex(name);
    LockVehicles();
}

void PlayerController::SetCharacters(const std::vector<LevelCharacters>& characters) {
    for (const LevelCharacters& c : characters)
        SetActive(getVehicle(c), true);
}

engine::GameObject* PlayerController::FirstPersonPlayerObject(const VehicleProperties& entry) {
    engine::GameObject* root = entry.VehicleObject;
    if (!root) return nullptr;
    // Until the shooter kit names its player object, the entry marks it with the player tag.
    std::vector<engine::Transform*> pending(root->transform().children().begin(),
                                            root->transform().children().end());
    // Breadth-first: children are appended behind their elders, so the tagged object nearest the
    // root is found first. The loop goes by index because push_back may reallocate the vector and
    // would invalidate iterators.
    for (size_t i = 0; i < pending.size(); ++i) {
        if (pending[i]->gameObject().CompareTag(Constants::PlayerTag)) return &pending[i]->gameObject();
        for (engine::Transform* c : pending[i]->children())
            pending.push_back(c);
    }
    return root;
}

void PlayerController::SetPlayerStartingPoint(engine::Transform* start) {
    // Recorded before the checks, so newTransform changes even when nothing is moved. A null start
    // is accepted without an error; only a missing entry is logged.
    newTransform = start;
    VehicleProperties* e = current();
    if (!e || !start) {
        if (!e)
            engine::Log::Error("PlayerController on '", gameObject().Path(), "': no roster entry ",
                               currentVehicleNo, " to place");
        return;
    }
    engine::GameObject* mover = e->VehicleObject;
    if (e->m_playerName == PlayerName::FPS2 && e->isPressureBrake) mover = FirstPersonPlayerObject(*e);
    if (!mover) return;
    mover->transform().SetPosition(start->position());
    mover->transform().SetRotation(start->rotation());
}

void PlayerController::LockUIs() {
    if (LevelsUIManager* ui = LevelsUIManager::instance) ui->LockCanvases(false);
    if (const VehicleProperties* e = current())
        for (const auto& panel : e->relatedUIs)
            SetActive(panel, true);
}

void PlayerController::TakeBackFpsCamera(engine::GameObject& player) {
    GameController* gc = GameController::instance;
    if (!gc) return;
    // Climbs from the object through its parents, so the player's own object counts as inside, and
    // a null object gives false.
    auto inside = [&player](engine::GameObject* o) {
        for (engine::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
            if (t == &player.transform()) return true;
        return false;
    };
    // The van's rider lent the scene its camera; the shooter on foot takes the previous one back.
    if (!inside(gc->fpsCamera) && inside(gc->prevFpsCamera)) gc->ChangeFpsCamera(gc->prevFpsCamera);
}

void PlayerController::FollowOnMinimap(engine::GameObject* target) {
    // Stored before the map is looked up, so minimapTarget() reports the request even when the
    // scene has no minimap.
    minimapTarget_ = target;
    GameController* gc = GameController::instance;
    if (kits::minimap::MiniMap* map = gc ? gc->miniMap.get() : nullptr) map->SetTarget(target);
}

void PlayerController::HearFromVehicleCamera(bool vehicleCamera) {
    kits::VehicleCameraController* cam = VehicleCamera();
    // The two listeners are set to opposite states in one place, so a switch does not leave both
    // of them heard.
    EnableListener(cam ? &cam->gameObject() : nullptr, vehicleCamera);
    EnableListener(FpsCameraObject(), !vehicleCamera);
}

void PlayerController::SelectBackCamera() {
    LevelsUIManager* ui = LevelsUIManager::instance;
    // The HUD's camera buttons select the view and move their mark; without the HUD the camera still
    // takes the vehicle's back view.
    if (ui) {
        ui->SetBackCamera();
        return;
    }
    kits::VehicleCameraController* cam = VehicleCamera();
    engine::GameObject* player = m_player();
    auto* angles = player ? player->GetComponentInChildren<VehicleCameraAngles>() : nullptr;
    if (MyVehicleViewConfig* back =
            angles ? CameraAngles::ConfigOf(angles->m_cameraAngles.BackCamera) : nullptr)
        if (cam) cam->Configure(back);
}

void PlayerController::LockVehicles() {
    VehicleProperties* e = current();
    if (!e) {
        engine::Log::Error("PlayerController on '", gameObject().Path(), "': no roster entry ",
                           currentVehicleNo, " to make the player");
        return;
    }
    engine::GameObject* player = e->VehicleObject;
    // A player already active skips the whole switch, so entries that SetCharacters activated
    // beside it stay on. To force a switch, the player's object has to be inactive first.
    if (!ActiveInScene(player)) {
        for (size_t i = 0; i < Vehicles.size(); ++i) {
            if (static_cast<int>(i) != currentVehicleNo) {
                SetActive(Vehicles[i].VehicleObject, false);
                continue;
            }
            // With no object in the current entry the others are still switched off, but nothing
            // takes their place.
            if (!player || ActiveInScene(player)) continue;
            // The panels are reset before the player is activated, so HUD changes made as its
            // components enable are not undone by the reset.
            LockUIs();
            player->SetActive(true);
            // Null for a player without a VehicleController. The input is then given a null target
            // in place of the previous vehicle.
            auto* vehicle = player->GetComponent<kits::VehicleController>();
            if (MyVehicleController* controls = MyVehicleController::instance)
                if (controls->vehicleInput) controls->vehicleInput->SetTarget(vehicle);
            if (GamePlaySoundManager* cues = GamePlaySoundManager::Current()) cues->isPressureBrake = e->isPressureBrake;
            kits::VehicleCameraController* cam = VehicleCamera();
            // Players seen through the vehicle camera: anything with a VehicleController, plus the
            // two characters that have a fixed view. Other entries take the first-person branch.
            if (vehicle || e->m_playerName == PlayerName::BankMan ||
                e->m_playerName == PlayerName::CameraPlayer) {
                HearFromVehicleCamera(true);
                FollowOnMinimap(player);
                if (vehicle) {
                    if (cam) cam->lerpTime = VehicleCameraLerp;
                    SelectBackCamera();
                } else if (cam) {
                    // Scaled by the frame time: at 0.02 s it comes to 1000, far beyond a full step
                    // of 1.
                    cam->lerpTime = engine::Time::DeltaTime() * FixedCameraLerpPerDelta;
                    cam->mode = kits::VehicleCameraController::Fixed;
                    cam->target = &player->transform();
                    auto* view = player->GetComponentInChildren<kits::VehicleViewConfig>();
                    cam->fixedTarget = view ? &view->transform() : nullptr;
                }
                if (cam) cam->gameObject().SetActive(true);
            } else {
                // The camera is taken back before the listener is switched, because
                // HearFromVehicleCamera reads the GameController's first-person camera when
                // called. In the other order it would enable the listener of the camera being
                // replaced.
                TakeBackFpsCamera(*player);
                FollowOnMinimap(FirstPersonPlayerObject(*e));
                HearFromVehicleCamera(false);
                if (cam) cam->gameObject().SetActive(false);
            }
        }
    }
    // Outside the activation check, so the minimap's parent panel is hidden for FPS2 even when
    // that player was already active.
    if (e->m_playerName == PlayerName::FPS2) {
        GameController* gc = GameController::instance;
        if (kits::minimap::MiniMap* map = gc ? gc->miniMap.get() : nullptr)
            if (engine::Transform* panel = map->transform().parent()) panel->gameObject().SetActive(false);
    }
}

void PlayerController::ActivateFPS() {
    // Switched off before the checks, so the vehicle camera goes dark even when the entry is
    // missing or already in play.
    if (kits::VehicleCameraController* cam = VehicleCamera()) cam->gameObject().SetActive(false);
    VehicleProperties* e = current();
    if (!e) {
        engine::Log::Error("PlayerController on '", gameObject().Path(), "': no roster entry ",
                           currentVehicleNo, " to put on the van");
        return;
    }
    engine::GameObject* player = e->VehicleObject;
    if (!player || ActiveInScene(player)) return;
    LockUIs();
    // These three follow LockUIs because it shows the entry's own panels, and the shooting and
    // movement panels must stay hidden even if listed among them.
    if (LevelsUIManager* ui = LevelsUIManager::instance) {
        SetActive(ui->FPSShootingUI, false);
        SetActive(ui->FPSMoveUI, false);
        SetActive(ui->armouredVanUI, true);
    }
    player->SetActive(true);
    // Without isPressureBrake the minimap target and the listener stay with whatever had them
    // before.
    if (e->isPressureBrake) {
        FollowOnMinimap(FirstPersonPlayerObject(*e));
        HearFromVehicleCamera(false);
    }
}

} // namespace game
