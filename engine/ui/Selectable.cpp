/*
 * Tracks which pointers hover over a control and which press it, and derives its state, tint and
 * press easing from those two lists. The pointer callbacks edit the lists and retint at once.
 * RefreshTint and EasePress are told whether the canvas groups allow interaction, while
 * IsInteractable looks that up itself.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

CONVOY_REGISTER(Selectable)

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("highlightedColor", &Selectable::highlightedColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
    t.Field("pressScale", &Selectable::pressScale);
    t.Operation("SetInteractable", &Selectable::SetInteractable);
}

void Selectable::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    // A graphic that was already assigned is kept; the one on this object is only a fallback.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const { return interactable && GroupState::Of(gameObject()).interactable; }

bool Selectable::IsHeldBy(int pointerId) const {
    return std::find(pressing_.begin(), pressing_.end(), pointerId) != pressing_.end();
}

// The same pointer must be in both lists. If pointer 1 pressed and slid off while pointer 2 merely
// hovers, the control is not pressed.
bool Selectable::IsPressed() const {
    for (int id : pressing_)
        if (std::find(hovering_.begin(), hovering_.end(), id) != hovering_.end()) return true;
    return false;
}

Selectable::State Selectable::state() const {
    if (!IsInteractable()) return State::Disabled;
    if (IsPressed()) return State::Pressed;
    if (IsHovered()) return State::Highlighted;
    return State::Normal;
}

void Selectable::RefreshTint(bool groupsAllow) {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    Color c = normalColor;
    // The order matches state(): disabled wins over pressed, and pressed over hovered.
    if (!interactable || !groupsAllow)
        c = disabledColor;
    else if (IsPressed())
        c = pressedColor;
    else if (IsHovered())
        c = highlightedColor;
    g->SetTint(c);
}

void Selectable::EasePress(bool groupsAllow) {
    // Once a frame, over real time (a paused game's menus still answer).
    const auto& clock = Engine::Current().clock();
    // The stored value is the frame count plus one, so the initial 0 means "never eased" and frame
    // 0 still counts.
    if (pressFrame_ == clock.frameCount + 1) return;
    pressFrame_ = clock.frameCount + 1;
    float target = IsPressed() && interactable && groupsAllow ? 1.0f : 0.0f;
    // A full press takes 0.07 real seconds: a 0.014 s frame moves press_ by 0.2. The min and max
    // below stop it overshooting the target.
    float step = clock.unscaledDeltaTime / 0.07f;
    press_ = target > press_ ? std::min(target, press_ + step) : std::max(target, press_ - step);
}

void Selectable::OnPointerEnter(const PointerData& p) {
    if (std::find(hovering_.begin(), hovering_.end(), p.pointerId) == hovering_.end())
        hovering_.push_back(p.pointerId);
    RefreshTint(GroupState::Of(gameObject()).interactable);
}

void Selectable::OnPointerExit(const PointerData& p) {
    std::erase(hovering_, p.pointerId);
    RefreshTint(GroupState::Of(gameObject()).interactable);
}

void Selectable::OnPointerDown(const PointerData& p) {
    if (!IsHeldBy(p.pointerId)) pressing_.push_back(p.pointerId);
    RefreshTint(GroupState::Of(gameObject()).interactable);
}

void Selectable::OnPointerUp(const PointerData& p) {
    std::erase(pressing_, p.pointerId);
    RefreshTint(GroupState::Of(gameObject()).interactable);
}

void Selectable::OnDisable() {
    // Forget the pointers, or the control could come back still pressed or hovered.
    pressing_.clear();
    hovering_.clear();
    if (Graphic* g = targetGraphic.get()) g->SetTint(normalColor);
}

} // namespace engine
