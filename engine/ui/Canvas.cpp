/*
 * Sizes a root canvas to the window and registers enabled canvases with the UISystem.
 * ScaleFactorFor picks the pixels per canvas unit, and FitToScreen turns that into a size,
 * position and scale. Awake makes sure a RectTransform exists before fitting, since FitToScreen
 * gives up on position and scale without one.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/render/Draw2D.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <cmath>

namespace engine {

CONVOY_REGISTER(Canvas)

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("uiScaleMode", &Canvas::uiScaleMode);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("scaleFactor", &Canvas::scaleFactor);
    t.Field("sortOrder", &Canvas::sortOrder);
}

float Canvas::ScaleFactorFor(Vector2 screen) const {
    constexpr float kSmallest = 1e-4f;
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return std::isfinite(scaleFactor) && scaleFactor > kSmallest ? scaleFactor : 1.0f;
    // Written as !(x > 0) so that NaN also takes the fallback.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screen.x > 0) || !(screen.y > 0))
        return 1.0f;
    // Blending logarithms lets opposite ratios cancel: twice the reference width and half its
    // height at match 0.5 give (1 + -1) / 2 = 0, a scale of 1.
    float logWidth = std::log2(screen.x / referenceResolution.x);
    float logHeight = std::log2(screen.y / referenceResolution.y);
    float match = std::isfinite(matchWidthOrHeight) ? Mathf::Clamp01(matchWidthOrHeight) : 0.5f;
    return std::max(kSmallest, std::exp2(Mathf::LerpUnclamped(logWidth, logHeight, match)));
}

bool Canvas::IsRootCanvas() const {
    Transform* p = transform().parent();
    // The search starts at the parent, so this canvas does not find itself.
    return !p || !p->gameObject().GetComponentInParent<Canvas>(true);
}

RectTransform& Canvas::rectTransform() const {
    RectTransform* r = GetComponent<RectTransform>();
    assert(r && "a canvas always has a RectTransform (added at creation)");
    return *r;
}

void Canvas::FitToScreen(Vector2 screen) {
    scale_ = ScaleFactorFor(screen);
    RectTransform* r = GetComponent<RectTransform>();
    if (!r) return;
    // ScaleFactorFor returns a positive value, so the division is sound. A 3840 pixel width at
    // scale 2 is 1920 units.
    Vector2 units = screen / scale_;
    // Here and below, values are written only when they differ, so fitting again to the same
    // screen changes nothing.
    if (!(r->sizeDelta() == units) || !(r->anchorMin() == Vector2::Zero()) ||
        !(r->anchorMax() == Vector2::Zero())) {
        r->SetAnchors(Vector2::Zero(), Vector2::Zero());
        r->SetSizeDelta(units);
    }
    // World space is window pixels with y up: the canvas's pivot sits where its rectangle puts it.
    Transform& t = transform();
    Vector2 pivot = r->pivot();
    Vector3 want{screen.x * pivot.x, screen.y * pivot.y, 0.0f};
    if (!(t.position() == want)) t.SetPosition(want);
    if (!(t.rotation() == Quaternion::Identity())) t.SetRotation(Quaternion::Identity());
    Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : Vector3::One();
    auto safe = [](float v) { return std::fabs(v) > 1e-6f ? v : 1.0f; };
    // Divides out the parent's scale: a canvas scale of 2 under a parent scaled by 4 needs a local
    // 0.5. A parent axis close to zero counts as 1 to keep the result finite.
    Vector3 local{scale_ / safe(parentScale.x), scale_ / safe(parentScale.y), 1.0f / safe(parentScale.z)};
    if (!(t.localScale() == local)) t.SetLocalScale(local);
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    if (IsRootCanvas()) FitToScreen(Draw2D::ScreenSize());
}

void Canvas::OnEnable() { UISystem::Get().AddCanvas(this); }

void Canvas::OnDisable() {
    // Find may return null, in which case there is no list to leave.
    if (UISystem* ui = UISystem::Find()) ui->RemoveCanvas(this);
}

} // namespace engine
