#pragma once

#include "engine/core/Component.h"
#include "game/world/VehicleProperties.h"

#include <vector>

namespace game {

// The roster of the gameplay scene: every player (the two vans, the bank man, the two first-person
// shooters, the camera rig) exists from the start and exactly one is the player at a time. Switching
// moves the camera, the audio listener, the minimap target, the vehicle input and the HUD panels to
// the new player. Reached through GameController::m_playerController.
class PlayerController : public engine::Behaviour {
    CONVOY_COMPONENT(PlayerController, engine::Behaviour)
public:
    std::vector<VehicleProperties> Vehicles;
    // -1 after a lookup of a name the roster does not hold.
    int currentVehicleNo = 0;
    engine::Ref<engine::Transform> newTransform;

    // The current entry's object; setting it replaces that entry's object.
    engine::GameObject* m_player() const;
    void SetPlayerObject(engine::GameObject* object);

    bool isPlayerEqualTo(PlayerName name) const;
    engine::GameObject* getVehicle(PlayerName name) const;
    engine::GameObject* getVehicle(const LevelCharacters& character) const {
        return getVehicle(character.m_playerName);
    }
    int getVehicleIndex(PlayerName name) const;
    int getVehicleIndex(const LevelCharacters& character) const {
        return getVehicleIndex(character.m_playerName);
    }

    // Selects without activating anything.
    void SetPlayer(PlayerName name);
    // Selects and makes it the only active player.
    void SetVehicle(PlayerName name);
    // Activates each named entry beside the player; nothing is deactivated.
    void SetCharacters(const std::vector<LevelCharacters>& characters);
    // Moves the player (the rider inside the FPS2 entry) to the world pose of `start`.
    void SetPlayerStartingPoint(engine::Transform* start);
    // Hides every HUD panel group, then shows the current entry's own panels.
    void LockUIs();
    void LockVehicles();
    // Puts the current entry (the shooter riding the armoured van) in play without deactivating the
    // others.
    void ActivateFPS();

    // The entry at currentVehicleNo; none while it names no entry.
    VehicleProperties* current();
    const VehicleProperties* current() const;
    // The object the first-person entry is played through: its child tagged "Player", else the
    // entry's own object.
    static engine::GameObject* FirstPersonPlayerObject(const VehicleProperties& entry);
    // What the minimap was last asked to follow.
    engine::GameObject* minimapTarget() const { return minimapTarget_.get(); }

    static constexpr float VehicleCameraLerp = 0.05f;
    // The bank man and the camera rig: the camera jumps to its fixed point at once.
    static constexpr float FixedCameraLerpPerDelta = 50000.0f;

    void Awake() override;

    static void Reflect(engine::TypeBuilder<PlayerController>& t);

private:
    // Makes the scene's first-person camera the one inside `player` again, when the van's rider had it.
    void TakeBackFpsCamera(engine::GameObject& player);
    void FollowOnMinimap(engine::GameObject* target);
    // Which camera's listener is heard: the vehicle camera's or the first-person camera's.
    void HearFromVehicleCamera(bool vehicleCamera);
    void SelectBackCamera();

    engine::Ref<engine::GameObject> minimapTarget_;
};

} // namespace game
