#pragma once

#include "engine/core/Component.h"

#include <memory>
#include <string>

namespace engine {
class AsyncOperation;
}

namespace game {

// The loading scene: loads the scene after it (the gameplay scene) in the background, shows the
// progress as "N%" and spins an indicator meanwhile. The engine switches scenes when the load is done.
class LoadingController : public engine::Behaviour {
    CONVOY_COMPONENT(LoadingController, engine::Behaviour)
public:
    // Spins about its z axis while loading.
    engine::Ref<engine::GameObject> movingObject;
    // The object whose text (on it or a child) shows the progress.
    engine::Ref<engine::GameObject> text;
    // Degrees per frame.
    float speed = 0.0f;
    std::shared_ptr<engine::AsyncOperation> async;

    // The progress as shown: a whole percentage, rounded to the nearest ("0%" .. "100%").
    static std::string ProgressText(float progress);

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<LoadingController>& t);

private:
    engine::Sequence LoadGameplay();
    void ShowProgress();
    void Show(float progress);

    std::string shown_;
};

} // namespace game
