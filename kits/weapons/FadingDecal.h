#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "kits/weapons/ObjectPool.h"

namespace engine {
class Decal;
class Transform;
} // namespace engine

namespace kits::weapons {

// A mark left on a surface by a shot or a blade: it stays, fades out and goes back to the pool.
// It rides on the object it was left on, with that object's scale undone so that it keeps its size.
class FadingDecal : public engine::Behaviour, public Pooled {
    CONVOY_COMPONENT(FadingDecal, engine::Behaviour)
public:
    float lifetime = 12.0f; // seconds at full strength
    float fadeTime = 3.0f;
    int poolIndex = -1; // the pool entry it came from; -1: it is switched off instead

    // Starts the mark afresh: full strength, its clock from now.
    void InitializeDecal();
    // Lays the mark on `surface` (may be null) at `point`, facing out along `normal`, turned
    // `spinDegrees` about it, `scale` times its authored size.
    void Stick(engine::Transform* surface, engine::Vector3 point, engine::Vector3 normal, float spinDegrees,
               engine::Vector2 scale = {1.0f, 1.0f});

    // 1 at full strength, falling to 0 at the end of the fade.
    float strength() const { return strength_; }

    void Awake() override;
    void Update() override;
    void OnSpawned() override { InitializeDecal(); }

    static void Reflect(engine::TypeBuilder<FadingDecal>& t);

private:
    engine::Decal* decal_ = nullptr;
    engine::Vector2 baseSize_{0.1f, 0.1f};
    float baseAlpha_ = 1.0f;
    float startTime_ = 0.0f;
    float strength_ = 1.0f;
};

} // namespace kits::weapons
