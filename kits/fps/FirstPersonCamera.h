#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kits::fps {

// The first-person camera controller, on the camera object. It turns the look rates of the player's
// LookInput into yaw and pitch, sits at the player's eye height (eased, so crouching lowers the view
// smoothly) and carries a kick that hits give the view, which settles back over a short time.
class FirstPersonCamera : public engine::Behaviour {
    CONVOY_COMPONENT(FirstPersonCamera, engine::Behaviour)
public:
    // The player's body and the object that holds the weapons' audio sources.
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> weaponObj;
    // Degrees per unit of look rate.
    float sensitivity = 1.0f;
    bool invertY = false;
    float minimumPitch = -80.0f;
    float maximumPitch = 80.0f;
    // Off while a menu or a death screen owns the pointer.
    bool lookEnabled = true;
    // Eye height above the body's centre, written by the walker every frame, and how fast the view
    // follows it (fraction per 1/60 s).
    float eyeHeight = 0.89f;
    float eyeFollow = 0.25f;
    // Sideways lean (metres, right positive), written by the walker; the view slides there and
    // rolls a little.
    float leanOffset = 0.0f;
    float leanRoll = 12.0f; // degrees at a one-metre lean
    // How fast a kick settles back, per second.
    float kickRecovery = 4.0f;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    void SetYawPitch(float yaw, float pitch);
    // The view turns by these degrees at once and settles back (pitch up positive).
    void Kick(float pitchDegrees, float yawDegrees);
    engine::Vector2 kick() const { return kick_; }
    // The eye's current height above the body.
    float currentEyeHeight() const { return eye_; }

    void Start() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<FirstPersonCamera>& t);

private:
    void Place();

    float yaw_ = 0.0f, pitch_ = 0.0f, eye_ = 0.89f, lean_ = 0.0f;
    engine::Vector2 kick_;
    bool placed_ = false;
};

} // namespace kits::fps
