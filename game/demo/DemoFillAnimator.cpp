/*
 * Advances a fill amount by the frame's share of the period and draws it. Start sets the first
 * amount, Update moves it on, and both end in Show, which writes the image and the label from the
 * same value.
 */
#include "game/demo/DemoFillAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace game {

CONVOY_REGISTER(DemoFillAnimator)

void DemoFillAnimator::Reflect(engine::TypeBuilder<DemoFillAnimator>& t) {
    t.Field("m_image", &DemoFillAnimator::m_image);
    t.Field("m_label", &DemoFillAnimator::m_label);
    t.Field("caption", &DemoFillAnimator::caption);
    t.Field("period", &DemoFillAnimator::period);
    t.Field("startFill", &DemoFillAnimator::startFill);
}

void DemoFillAnimator::Start() {
    // Content may hold a start outside 0 to 1; it is limited before the first draw.
    fill_ = engine::Mathf::Clamp01(startFill);
    Show();
}

void DemoFillAnimator::Update() {
    // A period of 0 would divide by zero: the bar just stays full.
    fill_ = period > 0 ? engine::Mathf::Repeat(fill_ + engine::Time::DeltaTime() / period, 1.0f) : 1.0f;
    Show();
}

void DemoFillAnimator::Show() {
    engine::Image* image = m_image ? m_image.get() : GetComponent<engine::Image>();
    if (image) image->SetFillAmount(fill_);
    // The percentage is rounded down, so 0.999 reads 99% and 100% appears only at a completely
    // full bar.
    if (engine::Text* label = m_label.get())
        label->SetText(caption + " " + std::to_string(static_cast<int>(std::floor(fill_ * 100.0f))) + "%");
}

} // namespace game
