#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game {

// Runs a filled image from empty to full over and over, like a loading bar, and shows the amount
// in a label.
class DemoFillAnimator : public engine::Behaviour {
    CONVOY_COMPONENT(DemoFillAnimator, engine::Behaviour)
public:
    engine::Ref<engine::Image> m_image; // none: the image on this object
    engine::Ref<engine::Text> m_label;  // optional
    std::string caption = "Loading";
    float period = 4.0f; // seconds from empty to full
    float startFill = 0.0f;

    float fill() const { return fill_; }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<DemoFillAnimator>& t);

private:
    void Show();
    float fill_ = 0;
};

} // namespace game
