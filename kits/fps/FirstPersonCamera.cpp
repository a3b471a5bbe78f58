/*
 * Turns look input into a view rotation and places the camera at the player's eye, with eased
 * height, lean and kick. LateUpdate changes the stored angles and offsets, then Place writes them
 * to the transform; SetYawPitch calls Place directly.
 */
#include "kits/fps/FirstPersonCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"
#include "kits/fps/LookInput.h"

#include <cmath>

namespace kits::fps {

CONVOY_REGISTER(FirstPersonCamera)

void FirstPersonCamera::Reflect(engine::TypeBuilder<FirstPersonCamera>& t) {
    using C = FirstPersonCamera;
    t.Field("playerObj", &C::playerObj);
    t.Field("weaponObj", &C::weaponObj);
    t.Field("sensitivity", &C::sensitivity);
    t.Field("invertY", &C::invertY);
    t.Field("minimumPitch", &C::minimumPitch);
    t.Field("maximumPitch", &C::maximumPitch);
    t.Field("lookEnabled", &C::lookEnabled);
    t.Field("eyeHeight", &C::eyeHeight);
    t.Field("eyeFollow", &C::eyeFollow);
    t.Field("kickRecovery", &C::kickRecovery);
    t.Field("leanRoll", &C::leanRoll);
}

void FirstPersonCamera::Start() {
    const engine::Vector3 e = transform().eulerAngles();
    yaw_ = e.y;
    // Pitch is positive upwards while the Euler x angle is positive downwards, hence the minus.
    // DeltaAngle brings x into a signed range first: 350 becomes -10 and so a pitch of 10.
    pitch_ = -engine::Mathf::DeltaAngle(0.0f, e.x);
    eye_ = eyeHeight;
    placed_ = false;
}

void FirstPersonCamera::SetYawPitch(float yaw, float pitch) {
    yaw_ = yaw;
    pitch_ = engine::Mathf::Clamp(pitch, minimumPitch, maximumPitch);
    Place();
}

// Kept apart from yaw_ and pitch_, so the view returns to where the player aimed, and the pitch
// limits do not apply to it.
void FirstPersonCamera::Kick(float pitchDegrees, float yawDegrees) {
    kick_.x += pitchDegrees;
    kick_.y += yawDegrees;
}

void FirstPersonCamera::LateUpdate() {
    const float dt = engine::Time::DeltaTime();
    if (lookEnabled && engine::Time::TimeScale() > 0.0f)
        if (engine::GameObject* player = playerObj)
            if (auto* look = player->GetComponent<LookInput>()) {
                const float lx = look->LookX(), ly = look->LookY();
                // A bad rate from a device must not turn the view into NaN for good.
                if (std::isfinite(lx) && std::isfinite(ly)) {
                    yaw_ = engine::Mathf::Repeat(yaw_ + lx * sensitivity, 360.0f);
                    pitch_ = engine::Mathf::Clamp(pitch_ + (invertY ? -ly : ly) * sensitivity, minimumPitch,
                                                  maximumPitch);
                }
            }
    // Exponential approach set per 1/60 s, so the view at a given time is the same at any frame rate.
    const float follow = placed_ ? 1.0f - std::pow(1.0f - engine::Mathf::Clamp01(eyeFollow), dt * 60.0f) : 1.0f;
    eye_ += (eyeHeight - eye_) * follow;
    lean_ += (leanOffset - lean_) * follow;
    // Clamped so that a long frame ends the kick at zero instead of swinging it to the other side.
    const float settle = engine::Mathf::Clamp01(kickRecovery * dt);
    kick_ = kick_ * (1.0f - settle);
    Place();
    placed_ = true;
}

void FirstPersonCamera::Place() {
    const engine::Quaternion view = engine::Quaternion::Euler({-(pitch_ + kick_.x), yaw_ + kick_.y, -lean_ * leanRoll});
    if (engine::GameObject* player = playerObj) {
        engine::Transform& body = player->transform();
        // Built from yaw alone, so leaning stays horizontal wherever the player looks.
        const engine::Vector3 right = engine::Quaternion::Euler({0.0f, yaw_, 0.0f}) * engine::Vector3::Right();
        transform().SetPosition(body.position() + engine::Vector3::Up() * eye_ + right * lean_);
    }
    // Without a player the position is left alone, but the rotation still applies.
    transform().SetRotation(view);
}

} // namespace kits::fps
