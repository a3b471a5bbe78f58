#pragma once

namespace engine {
template <class S>
class RecordBuilder;
}

namespace game {

// The shop's slider values of one gun.
struct GunSpecification {
    float damage = 0.0f;
    float fireRate = 0.0f;
    float accuracy = 0.0f;
    float noOfClips = 0.0f;

    static void Reflect(engine::RecordBuilder<GunSpecification>& r);
};

} // namespace game
