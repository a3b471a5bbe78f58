/*
 * Turns falling hit points into a log of damage. Each LateUpdate compares the current value with
 * that of the frame before, and a drop goes into hits with its time at the same index of hitTimes.
 * MakePlayerHealth sets up the hit points and the gun before it adds the watcher.
 */
#include "TestPlayerHealth.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"
#include "game/fps/ArmouredGunController.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"

namespace convoytest {

CONVOY_REGISTER(TestPlayerHealth)
CONVOY_REGISTER(ShowCounter)

game::ArmouredGunController* TestPlayerHealth::health() const {
    return GetComponent<game::ArmouredGunController>();
}

float TestPlayerHealth::hitPoints() const {
    game::ArmouredGunController* h = health();
    return h ? h->hitPoints : 0;
}

void TestPlayerHealth::OnEnable() { last_ = hitPoints(); }

void TestPlayerHealth::LateUpdate() {
    const float now = hitPoints();
    // Hits within one frame merge: 100 falling to 70 gives one entry of 30. A rise only moves the
    // baseline.
    if (last_ >= 0 && now < last_) {
        hits.push_back(last_ - now);
        hitTimes.push_back(engine::Time::Now());
    }
    last_ = now;
}

TestPlayerHealth* MakePlayerHealth(engine::GameObject* body, float hitPoints) {
    auto* health = body->AddComponent<game::ArmouredGunController>();
    health->hitPoints = hitPoints;
    health->maximumHitPoints = hitPoints;
    auto* gun = engine::GameObject::Create("Gun", &body->transform())->AddComponent<game::ArmouredWeaponBehaviour>();
    health->WeaponBehaviorComponent = gun;
    return body->AddComponent<TestPlayerHealth>();
}

} // namespace convoytest
