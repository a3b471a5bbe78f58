#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/PointerHandler.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {

class Canvas;
class Font;

// Lays out every active canvas, draws them through one Draw2D layer and routes pointer events to the
// elements under them. It adds itself to the engine on first use (a canvas being enabled, a pointer
// injected), so scenes and tests need no set-up.
class UISystem final : public EngineSystem {
public:
    // Above the world, below debug overlays.
    static constexpr int kDrawOrder = 100;

    static UISystem& Get();
    static UISystem* Find();

    UISystem();
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // Pixels a press must move before it becomes a drag.
    float dragThreshold = 10.0f;

    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);

    void InjectPointer(const PointerEvent& event);
    // Routes the queued pointer events now (the frame does it in its input step).
    void DispatchPending();

    // Places every element of every active canvas for the current window size.
    void Layout();
    // The topmost element taking pointer hits at a pixel, after a fresh layout.
    GameObject* Raycast(Vector2 pixel);
    // Every element under the pixel, topmost first.
    std::vector<GameObject*> RaycastAll(Vector2 pixel);
    bool IsPointerCaptured(int pointerId) const;

    // What the UI submits this frame, as the Draw2D layer does it.
    void Submit();
    // The default font, loaded on first use; null (with one log line) when it cannot be found.
    Font* DefaultFont();

    void PollInput() override;

private:
    struct Entry {
        Graphic* graphic;
        GraphicDraw draw;
        Rect screen;
        int clip; // index into clips_, -1 for none
        bool raycast;
    };
    struct Pointer {
        Vector2 position;
        Vector2 pressPosition;
        bool down = false;
        bool dragging = false;
        bool eligibleForClick = false;
        bool onUI = false;
        bool isMouse = false;
        Ref<Component> press;
        Ref<Component> drag;
        Ref<Component> hover;
    };
    struct WalkState {
        GroupState groups;
        int clip = -1;
        Vector2 parentSize;
        Vector2 parentPivot;
        bool parentIsRect = false;
        // A pressed control above shrinks what it holds about this point (window pixels).
        Vector2 pressCenter;
        float pressScale = 1;
    };

    void Walk(GameObject& object, WalkState state);
    void EnsureLayout();
    GameObject* HitTest(Vector2 pixel) const;
    void Dispatch(const PointerEvent& event);
    void Release(Pointer& p, const PointerData& data, bool cancelled);
    void BeginDrag(Pointer& p, const PointerData& data);
    void UpdateHover(Pointer& p, GameObject* hit, const PointerData& data);
    Component* FindHandler(GameObject* hit, unsigned role) const;

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Entry> entries_;
    std::vector<Rect> clips_;
    bool layoutValid_ = false;
    std::vector<PointerEvent> pending_;
    std::map<int, Pointer> pointers_;
    UIFrame frame_;
    int drawLayer_ = 0;
    std::shared_ptr<Font> defaultFont_;
    bool defaultFontMissing_ = false;
};

} // namespace engine
