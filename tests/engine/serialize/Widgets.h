/*
 * Declares the component types that content tests name in their JSON. Their fields cover numbers,
 * text, an enum, engine values, lists, records and references, and each Reflect function makes
 * those fields known to the serializer.
 */
#pragma once

// Components with one field of every kind, for content tests.

#include "engine/core/Engine.h"
#include "engine/serialize/ContentLibrary.h"

#include <string>
#include <vector>

namespace engine {
// Declaring it is enough here, because Stop::Reflect takes the builder by reference; the
// definition is needed only where Reflect is implemented.
template <class S>
class RecordBuilder;
}

namespace test {

struct Stop {
    std::string label;
    float wait = 0;
    engine::Ref<engine::GameObject> marker;
    static void Reflect(engine::RecordBuilder<Stop>& r);
};

enum class Mode { Walk = 0, Drive = 1 };

class Gadget : public engine::Behaviour {
    CONVOY_COMPONENT(Gadget, engine::Behaviour)
public:
    int count = 0;
    float speed = 1;
    bool armed = false;
    std::string title;
    Mode mode = Mode::Walk;
    engine::Vector3 offset;
    engine::Quaternion turn;
    engine::Color tint = engine::Color::White();
    engine::LayerMask mask;
    std::vector<int> numbers;
    std::vector<Stop> stops;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<Gadget> partner;
    std::vector<engine::Ref<engine::GameObject>> crowd;
    engine::Template spawn;

    // Counts calls of Awake; it is not a content field.
    int awakeCount = 0;
    void Awake() override;

    static void Reflect(engine::TypeBuilder<Gadget>& t);
};

// Has no fields and no Reflect of its own.
class Plain : public engine::Component {
    CONVOY_COMPONENT(Plain, engine::Component)
};

} // namespace test
