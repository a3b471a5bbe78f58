/*
 * Provides a fixture in which a test lays out boxes, spawns one player and then steers it by
 * scripted input. Geometry should be in place before Spawn, because Spawn already runs frames in
 * which the player can fall. Hold and Stick only set input state, which the game sees on the next
 * frame, while Press, Frames and Seconds advance time. Feet and HorizontalSpeed read the outcome
 * back from the player's transform and body, so they need a spawned player.
 */
#pragma once

// Small scenes for the on-foot player: ground, ramps, ledges, ceilings and platforms in code, and the
// player as the gameplay scene builds it (capsule body, vitals, input, camera, a held weapon, sights),
// driven through the named buttons and axes the keyboard and touch controls feed.

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/fps/ArmouredGunController.h"
#include "game/fps/ArmouredInputControl.h"
#include "game/fps/ArmouredIronsights.h"
#include "game/fps/ArmouredRigidbody.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "kits/fps/FirstPersonCamera.h"
#include "kits/fps/Footsteps.h"
#include "kits/fps/MovingPlatform.h"
#include "kits/touch/TouchControls.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace foottest {

using namespace engine;

// Makes a mono clip at 8000 samples a second with every sample at 0.1. The default 0.2 seconds
// gives 1600 samples.
inline std::shared_ptr<AudioClip> Beep(float seconds = 0.2f) {
    return AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(seconds * 8000), 0.1f), 1, 8000, "beep");
}

class FootWorld : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 50.0; // one physics step a frame

    Engine engine;
    GameObject* player = nullptr;
    Rigidbody* body = nullptr;
    game::ArmouredGunController* vitals = nullptr;
    game::ArmouredRigidbody* walker = nullptr;
    game::ArmouredInputControl* input = nullptr;
    game::ArmouredIronsights* sights = nullptr;
    game::ArmouredWeaponBehaviour* weapon = nullptr;
    kits::fps::FirstPersonCamera* look = nullptr;
    Camera* camera = nullptr;

    // Members are constructed before this body runs, so the engine already exists when the object
    // is created.
    FootWorld() { GameObject::Create("Controls")->AddComponent<kits::touch::TouchControls>(); }
    // Scripted input is static and would outlast the fixture, leaving a held button or stick
    // pressed in the next test.
    ~FootWorld() override { Input::ClearScripted(); }

    // The size is the full extent, so the top of an unrotated box lies at centre.y + size.y / 2.
    // An empty tag leaves the object's default one.
    BoxCollider* Box(const std::string& name, Vector3 centre, Vector3 size, Vector3 euler = {},
                     const std::string& tag = {}) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(centre);
        o->transform().SetRotation(Quaternion::Euler(euler));
        if (!tag.empty()) o->SetTag(tag);
        auto* b = o->AddComponent<BoxCollider>();
        b->SetSize(size);
        return b;
    }
    // A 60 x 1 x 60 floor whose top is at y = 0.
    BoxCollider* Ground() { return Box("Ground", {0, -0.5f, 0}, {60, 1, 60}); }

    // The player standing with its feet at `feet`, facing +z.
    void Spawn(Vector3 feet) {
        player = GameObject::Create("Player");
        player->SetTag("Player");
        player->SetLayer(11);
        // The capsule is 2 high and centred on the transform, so the centre goes 1 above the feet.
        player->transform().SetPosition(feet + Vector3{0, 1.0f, 0});
        auto* capsule = player->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.45f);
        capsule->SetHeight(2.0f);
        body = player->AddComponent<Rigidbody>();
        body->SetMass(70.0f);
        input = player->AddComponent<game::ArmouredInputControl>();
        vitals = player->AddComponent<game::ArmouredGunController>();
        walker = player->AddComponent<game::ArmouredRigidbody>();
        player->AddComponent<kits::fps::Footsteps>();

        GameObject* cam = GameObject::Create("Camera");
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 75.0f;
        look = cam->AddComponent<kits::fps::FirstPersonCamera>();
        // The camera is a separate root object, not a child of the player, so it needs this
        // reference to know whom to follow.
        look->playerObj = player;
        walker->CameraObj = cam;
        vitals->cameraObj = cam;

        // The gun hangs below the camera through a pivot, so it moves with the view.
        GameObject* gunRoot = GameObject::Create("Gun Pivot", &cam->transform());
        GameObject* gun = GameObject::Create("Gun", &gunRoot->transform());
        weapon = gun->AddComponent<game::ArmouredWeaponBehaviour>();
        sights = gun->AddComponent<game::ArmouredIronsights>();
        sights->playerObj = player;
        sights->gunObj = gun;
        sights->gun = &gun->transform();
        vitals->WeaponBehaviorComponent = weapon;
        vitals->IronsightsComponent = sights;
        // The references between components are all set by now, so these first frames run on a
        // fully wired player.
        Frames(2);
    }

    void Frames(int n) { engine.RunFrames(n, kDt); }
    // Adding 0.5 rounds to the nearest frame. 0.7f / 0.02 comes out just under 35, which a bare
    // cast would cut to 34.
    void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }
    // A button held (or let go) and one frame so the mapping sees it.
    void Hold(const char* button, bool down = true) { Input::SetButton(button, down); }
    // The button is down for one frame and up for the next, so a press costs two frames and two
    // presses in a row stay distinct.
    void Press(const char* button) {
        Hold(button);
        Frames(1);
        Hold(button, false);
        Frames(1);
    }
    // The axes keep these values until they are set again, so a test must call Stick(0, 0) to let
    // go.
    void Stick(float x, float y) {
        Input::SetAxis("Joystick Move X", x);
        Input::SetAxis("Joystick Move Y", y);
    }
    // Uses the capsule's current height, so the result stays right if it changes: the centre is 1
    // above the feet at height 2, and 0.6 at height 1.2.
    Vector3 Feet() const {
        return player->transform().position() - Vector3{0, walker->capsule()->height() * 0.5f, 0};
    }
    // Falling or jumping doesn't count: a velocity of (3, -5, 4) gives 5.
    float HorizontalSpeed() const {
        Vector3 v = body->velocity();
        v.y = 0;
        return v.Magnitude();
    }
};

} // namespace foottest
