#pragma once

#include "engine/core/Component.h"

namespace engine {
class Animation;
}

namespace game {

class LevelsUIManager;
class PlayerController;

// A door that swings open by itself for the bank man and for other characters walking into its
// trigger, and stays shut for the first-person shooter, who is told to break it instead.
class DoorController : public engine::Behaviour {
    CONVOY_COMPONENT(DoorController, engine::Behaviour)
public:
    static constexpr const char* OpenState = "DoorOpen";

    bool isDoorOpen = false;
    engine::Ref<engine::Animation> m_anim;
    engine::Ref<PlayerController> playerController;
    engine::Ref<LevelsUIManager> m_levelUIManager;

    // Without an animation the door never moves and its state never changes.
    void DoorOpen();
    void DoorClose();

    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<DoorController>& t);

private:
    void PlayOpenState(float speed);
    bool ShooterInPlay() const;
};

} // namespace game
