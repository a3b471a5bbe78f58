#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

// The root of a screen-space UI: it covers the window and scales its elements so that a phone and a
// desktop window show the same layout. Its rectangle measures the window in canvas units (window
// pixels divided by the scale factor); elements are the objects under it, drawn in hierarchy order
// with children over their parents. Canvases draw by sort order, lowest first.
class Canvas final : public Behaviour {
    CONVOY_COMPONENT(Canvas, Behaviour)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // The window size the layout was authored for.
    Vector2 referenceResolution{1280.0f, 720.0f};
    // 0: scale with the width, 1: with the height, between: a blend (on a log scale, so that halving
    // one side and doubling the other cancel out).
    float matchWidthOrHeight = 0.5f;
    // Pixels per canvas unit in ConstantPixelSize mode.
    float scaleFactor = 1.0f;
    int sortOrder = 0;

    static void Reflect(TypeBuilder<Canvas>& t);

    // Pixels per canvas unit for a window of this size.
    float ScaleFactorFor(Vector2 screen) const;
    // As of the last layout.
    float scale() const { return scale_; }
    // A canvas under another canvas is an element of that one.
    bool IsRootCanvas() const;
    RectTransform& rectTransform() const;

    // Sizes and places the canvas over a window of this size (the UI system does it every frame).
    void FitToScreen(Vector2 screen);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float scale_ = 1.0f;
};

} // namespace engine
