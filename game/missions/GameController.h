#pragma once

#include "engine/core/Component.h"
#include "engine/serialize/Template.h"

#include <vector>

namespace kits {
class VehicleCameraController;
namespace indicator {
class OffScreenIndicator;
}
namespace minimap {
class MiniMap;
}
} // namespace kits

namespace game {

class LevelsController;
class PlayerController;

// The gameplay scene's entry point: the scene-wide references every gameplay component finds each
// other through. Child 0 of its object is the story-mode root, child 1 the free-mode root; the
// carried mode decides which one is active. The newest copy wins and dies with its scene.
class GameController : public engine::Behaviour {
    CONVOY_COMPONENT(GameController, engine::Behaviour)
public:
    static inline engine::Ref<GameController> instance;

    // The minimap's parent object is its panel, hidden while the shooter rides the van.
    engine::Ref<kits::minimap::MiniMap> miniMap;
    engine::Ref<kits::indicator::OffScreenIndicator> m_OffScreenIndicator;
    engine::Ref<PlayerController> m_playerController;
    // The follow camera of the driven vehicle (its object also carries the vehicle view's listener).
    engine::Ref<kits::VehicleCameraController> vehicleCamera;
    engine::Ref<engine::GameObject> fpsCamera;
    engine::Ref<engine::GameObject> prevFpsCamera;
    std::vector<engine::Template> ammoTemplates;
    engine::Ref<engine::Transform> minimapIconsParent;
    engine::Ref<engine::GameObject> VanWaypointManager;
    engine::Ref<engine::GameObject> GameCharacters;
    engine::Ref<engine::GameObject> Traffic;
    engine::Ref<LevelsController> m_levelController;

    void MakeSingleton(bool shouldUsePreviousObject, bool shouldDestroyOnLoad);
    // Free mode uses up its one-play unlock; then only the carried mode's root stays active.
    void LockModes();
    void ChangeFpsCamera(engine::GameObject* newFpsCamera);

    void Awake() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<GameController>& t);
};

} // namespace game
