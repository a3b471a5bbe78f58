#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kits::fps {

// A platform that shuttles between its start and `travel` metres away from it (an elevator when the
// travel is vertical), waiting `wait` seconds at each end. It needs a kinematic rigid body on its
// object; a player standing on it is carried (the walker attaches to it on contact).
class MovingPlatform : public engine::Behaviour {
    CONVOY_COMPONENT(MovingPlatform, engine::Behaviour)
public:
    engine::Vector3 travel{0, 0, 6};
    float speed = 2.0f;
    float wait = 1.5f;
    bool isElevator = false;

    engine::Vector3 start() const { return start_; }

    void Start() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<MovingPlatform>& t);

private:
    engine::Vector3 start_;
    float along_ = 0.0f; // 0 at the start, 1 at the far end
    bool outward_ = true;
    float waited_ = 0.0f;
};

} // namespace kits::fps
