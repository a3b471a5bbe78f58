#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

namespace game {

// The light of a level that plays at dusk: while its object is active the sky, ambient light, fog,
// exposure and sun take these values, the street lamps light and the player's head lights come on;
// when it goes (the level ends or another is chosen) the day comes back as it was.
class TimeOfDay : public engine::Behaviour {
    CONVOY_COMPONENT(TimeOfDay, engine::Behaviour)
public:
    // Optional: the sun; without it, the first directional light of the scene.
    engine::Ref<engine::GameObject> m_sun;
    engine::Color skyTopColor{0.11f, 0.16f, 0.32f, 1};
    engine::Color skyHorizonColor{0.88f, 0.53f, 0.35f, 1};
    engine::Color skyBottomColor{0.16f, 0.15f, 0.19f, 1};
    engine::Color ambientLight{0.3f, 0.28f, 0.38f, 1};
    engine::Color fogColor{0.49f, 0.42f, 0.48f, 1};
    float fogStartDistance = 90;
    float fogEndDistance = 380;
    float exposure = 1.15f;
    engine::Color sunColor{1.0f, 0.6f, 0.36f, 1};
    float sunIntensity = 0.75f;
    engine::Vector3 sunRotation{12, -60, 0}; // low in the west: long shadows
    bool headLightsOn = true;
    // The lamps that light: every Light on an object of this name (the town's street lights).
    std::string lampName = "Lamp Light";
    float lampIntensity = 1.8f;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<TimeOfDay>& t);

private:
    struct Day {
        bool saved = false, sunSaved = false;
        engine::Color top, horizon, bottom, ambient, fog, sunColor;
        bool fogOn = false;
        float fogStart = 0, fogEnd = 0, exposure = 1, sunIntensity = 1;
        engine::Quaternion sunRotation;
    } day_;
    void SetLamps(bool lit);
};

} // namespace game
