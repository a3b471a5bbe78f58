/*
 * Sticks a mark to a surface, shows it at full strength for its lifetime, then fades it out and
 * gives the object up. Awake stores the decal's size and alpha, and later changes start from those
 * stored values, so a reused mark does not inherit its last scale or fade. InitializeDecal
 * restarts the clock that Update reads.
 */
#include "kits/weapons/FadingDecal.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Decal.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <cmath>

namespace kits::weapons {

CONVOY_REGISTER(FadingDecal)

void FadingDecal::Reflect(engine::TypeBuilder<FadingDecal>& t) {
    t.Field("lifetime", &FadingDecal::lifetime);
    t.Field("fadeTime", &FadingDecal::fadeTime);
    t.Field("poolIndex", &FadingDecal::poolIndex);
    t.Operation("InitializeDecal", &FadingDecal::InitializeDecal);
}

void FadingDecal::Awake() {
    decal_ = GetComponentInChildren<engine::Decal>(true);
    if (decal_) {
        baseSize_ = decal_->size;
        baseAlpha_ = decal_->color.a;
    }
}

void FadingDecal::InitializeDecal() {
    startTime_ = engine::Time::Now();
    strength_ = 1.0f;
    if (decal_) decal_->color.a = baseAlpha_;
}

namespace {
// The reciprocal of a scale, with zero components left at one.
engine::Vector3 Undo(engine::Vector3 s) {
    // A scale of (2, 0.5, 0) gives (0.5, 2, 1); the threshold avoids dividing by zero.
    auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 1.0f; };
    return {inv(s.x), inv(s.y), inv(s.z)};
}
} // namespace

void FadingDecal::Stick(engine::Transform* surface, engine::Vector3 point, engine::Vector3 normal,
                        float spinDegrees, engine::Vector2 scale) {
    engine::Transform& holder = transform();
    holder.SetParent(surface, false);
    holder.SetLocalPosition({});
    holder.SetLocalRotation(engine::Quaternion::Identity());
    // Cancels the scale inherited from the surface, so that a stretched object does not stretch
    // the mark.
    holder.SetLocalScale(surface ? Undo(surface->lossyScale()) : engine::Vector3::One());
    if (decal_) {
        decal_->size = {baseSize_.x * scale.x, baseSize_.y * scale.y};
        decal_->Place(point, normal, spinDegrees);
    }
}

void FadingDecal::Update() {
    float age = engine::Time::Now() - startTime_;
    if (age <= lifetime) return;
    // With lifetime 10 and fadeTime 2, an age of 11 gives 0.5. A fadeTime of 0 skips the division
    // and ends the mark at once.
    strength_ = fadeTime > 0.0f ? std::clamp(1.0f - (age - lifetime) / fadeTime, 0.0f, 1.0f) : 0.0f;
    if (decal_) decal_->color.a = baseAlpha_ * strength_;
    if (strength_ > 0.0f) return;
    // Without a pool or a valid index the object is only switched off, not destroyed.
    if (ObjectPool* pool = ObjectPool::instance.get(); pool && poolIndex >= 0)
        pool->RecyclePooledObject(poolIndex, &gameObject());
    else
        gameObject().SetActive(false);
}

} // namespace kits::weapons
