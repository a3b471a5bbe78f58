/*
 * Turns stick and key input into a camera-relative step, keeps the result inside a box round the
 * start, adds the hop and turns the object towards its travel. Update does it all in one pass and
 * writes the position once. home_ fixes both the centre of the box and the ground height, and
 * jumpTime_ is negative while on the ground.
 */
#include "game/demo/DemoStickMover.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Fields.h"

#include <cmath>

namespace game {

CONVOY_REGISTER(DemoStickMover)

void DemoStickMover::Reflect(engine::TypeBuilder<DemoStickMover>& t) {
    t.Field("axisX", &DemoStickMover::axisX);
    t.Field("axisY", &DemoStickMover::axisY);
    t.Field("keyAxisX", &DemoStickMover::keyAxisX);
    t.Field("keyAxisY", &DemoStickMover::keyAxisY);
    t.Field("jumpButton", &DemoStickMover::jumpButton);
    t.Field("speed", &DemoStickMover::speed);
    t.Field("turnSpeed", &DemoStickMover::turnSpeed);
    t.Field("jumpHeight", &DemoStickMover::jumpHeight);
    t.Field("jumpDuration", &DemoStickMover::jumpDuration);
    t.Field("area", &DemoStickMover::area);
}

namespace {
// Compares by size and keeps the sign: 0.3 against -1 gives -1. On a tie the first argument, the
// stick, wins.
float Stronger(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }
} // namespace

void DemoStickMover::Start() { home_ = transform().position(); }

void DemoStickMover::Update() {
    using engine::Vector3;
    float dt = engine::Time::DeltaTime();
    float x = Stronger(engine::Input::GetAxis(axisX), engine::Input::GetAxis(keyAxisX));
    float y = Stronger(engine::Input::GetAxis(axisY), engine::Input::GetAxis(keyAxisY));

    // The camera's view flattened onto the ground; the world's axes when there is no camera.
    Vector3 forward = Vector3::Forward(), right = Vector3::Right();
    if (const engine::Camera* camera = engine::Camera::main()) {
        Vector3 f = camera->transform().forward();
        f.y = 0;
        // A camera looking straight down has almost no ground direction, and normalizing it would
        // be meaningless; the world axes stay in use.
        if (f.Magnitude() > 1e-3f) {
            forward = f.Normalized();
            // The order matters: up cross forward points right, and swapping the two would mirror
            // the sideways input.
            right = Vector3::Cross(Vector3::Up(), forward);
        }
    }
    // Both axes at full would give a length of about 1.41; the limit keeps diagonals no faster
    // than straight travel, while a half-pushed stick still moves slower.
    Vector3 move = Vector3::ClampMagnitude(right * x + forward * y, 1.0f);

    Vector3 p = transform().position();
    p += move * (speed * dt);
    p.x = engine::Mathf::Clamp(p.x, home_.x - area.x, home_.x + area.x);
    p.z = engine::Mathf::Clamp(p.z, home_.z - area.y, home_.z + area.y);

    if (!airborne() && !jumpButton.empty() && engine::Input::GetButtonDown(jumpButton)) jumpTime_ = 0;
    // Height is rebuilt from the start height every frame, so the hop's lift does not add up.
    p.y = home_.y;
    if (airborne()) {
        jumpTime_ += dt;
        // A duration of zero or less ends the hop at once, before it could be used as a divisor.
        // Otherwise the lift is a parabola: halfway through, 4 * 0.5 * 0.5 gives the full
        // jumpHeight.
        if (!(jumpDuration > 0) || jumpTime_ >= jumpDuration)
            jumpTime_ = -1;
        else
            p.y += jumpHeight * 4.0f * (jumpTime_ / jumpDuration) * (1.0f - jumpTime_ / jumpDuration);
    }
    transform().SetPosition(p);

    // With no input the object keeps its last heading.
    if (move.Magnitude() > 1e-3f) {
        // x comes first because a heading of 0 faces +z and 90 faces +x.
        float want = std::atan2(move.x, move.z) * engine::Mathf::Rad2Deg;
        float now = transform().eulerAngles().y;
        float turned = engine::Mathf::MoveTowardsAngle(now, want, turnSpeed * dt);
        transform().SetEulerAngles({0.0f, turned, 0.0f});
    }
}

} // namespace game
