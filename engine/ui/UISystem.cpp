/*
 * Flattens the active root canvases into one list of entries in drawing order, then reads that
 * list forwards to submit quads and backwards to find the topmost element under a pointer. Submit,
 * PollInput and the raycasts rebuild the list, while event dispatch reuses it until layoutValid_
 * is cleared. Entries hold raw Graphic pointers, so the flag has to be cleared after callbacks
 * that may change the elements. Injected events wait in a queue until DispatchPending turns them
 * into handler calls, using state kept for each pointer id.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Draw2D.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace engine {

namespace {

// Gives null for an empty reference, an inactive or disabled component, and one that is no
// PointerHandler. It is asked anew before each callback, because the callback before it may have
// switched the target off.
PointerHandler* Handler(const Ref<Component>& ref) {
    Component* c = ref.get();
    if (!c || !c->IsActiveAndEnabled()) return nullptr;
    return dynamic_cast<PointerHandler*>(c);
}

// Rectangles that do not meet give a size of zero, not a negative one: x 0 to 10 against 20 to 30
// yields x 20 and width max(0, -10) = 0.
Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The comparisons are strict, so a rectangle ending at x 100 does not overlap one that starts
// there.
bool Overlaps(Rect a, Rect b) { return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax(); }

} // namespace

UISystem& UISystem::Get() {
    Engine& e = Engine::Current();
    if (UISystem* s = e.GetSystem<UISystem>()) return *s;
    return e.AddSystem<UISystem>();
}

// Unlike Get, this never creates the system, and it may be called when no engine is current.
UISystem* UISystem::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<UISystem>() : nullptr;
}

UISystem::UISystem() {
    // The callback captures this, so the layer must not outlive the object; the destructor removes
    // it.
    drawLayer_ = Draw2D::AddLayer(kDrawOrder, [this] { Submit(); });
}

UISystem::~UISystem() { Draw2D::RemoveLayer(drawLayer_); }

void UISystem::AddCanvas(Canvas* canvas) {
    // A canvas listed twice would be walked twice, doubling its entries in drawing and in
    // RaycastAll.
    for (const auto& c : canvases_)
        if (c.get() == canvas) return;
    canvases_.push_back(canvas);
    layoutValid_ = false;
}

void UISystem::RemoveCanvas(Canvas* canvas) {
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& c) { return !c || c.get() == canvas; });
    layoutValid_ = false;
}

// ---- layout ----

void UISystem::Layout() {
    entries_.clear();
    clips_.clear();
    // Must come first: the loop below uses each reference without a null check.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> roots;
    for (const auto& ref : canvases_) {
        Canvas* c = ref.get();
        // A nested canvas is not collected here; the walk of its root reaches it as a child.
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
    }
    // Stable, so canvases with the same sortOrder keep the order in which they were added.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    Vector2 screen = Draw2D::ScreenSize();
    for (Canvas* c : roots) {
        c->FitToScreen(screen);
        Walk(c->gameObject(), WalkState{});
    }
    layoutValid_ = true;
}

void UISystem::EnsureLayout() {
    if (!layoutValid_) Layout();
}

// Visits a parent before its children and siblings in order, so later entries lie on top. The
// state is passed by value: the group, clip and press changes made here reach the descendants but
// not the siblings.
void UISystem::Walk(GameObject& o, WalkState s) {
    if (!o.activeInHierarchy()) return;
    static const TypeInfo& rectType = TypeOf<RectTransform>();
    static const TypeInfo& groupType = TypeOf<CanvasGroup>();
    static const TypeInfo& maskType = TypeOf<RectMask>();
    static const TypeInfo& graphicType = TypeOf<Graphic>();
    static const TypeInfo& selectableType = TypeOf<Selectable>();

    RectTransform* rt = nullptr;
    bool masked = false;
    // Gathers the rect, groups and mask before anything uses them, so their order on the object
    // does not matter. These are matched by exact type, whereas selectables and graphics below
    // also match derived types.
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        if (c->IsDestroyed()) continue;
        const TypeInfo& type = c->GetType();
        if (&type == &rectType) {
            if (!rt) rt = static_cast<RectTransform*>(c);
        } else if (&type == &groupType) {
            auto* g = static_cast<CanvasGroup*>(c);
            if (g->enabled()) s.groups.Apply(*g);
        } else if (&type == &maskType) {
            masked = masked || static_cast<RectMask*>(c)->enabled();
        }
    }
    // Selectables first: a slider moves its fill and handle before they are placed.
    float press = 1;
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        if (!c->IsDestroyed() && c->GetType().IsA(selectableType)) {
            auto* sel = static_cast<Selectable*>(c);
            if (!sel->enabled()) continue;
            sel->RefreshVisuals();
            sel->RefreshTint(s.groups.interactable);
            sel->EasePress(s.groups.interactable);
            press = std::min(press, sel->VisualScale());
        }
    }

    Vector2 size;
    if (rt) {
        // Only a rect directly under another rect is placed against its parent. A root, or a rect
        // below a plain transform, keeps its own position and takes sizeDelta as its size.
        if (s.parentIsRect) {
            rt->PlaceIn(s.parentSize, s.parentPivot);
            size = rt->SizeIn(s.parentSize);
        } else {
            size = rt->sizeDelta();
        }
        const Transform& t = o.transform();
        Vector3 world = t.position();
        Vector3 scale = t.lossyScale();
        Vector2 pivot = rt->pivot();
        GraphicDraw draw;
        // The pivot is the local origin: a size of 200 by 100 with pivot (0.5, 0.5) gives x -100
        // to 100 and y -50 to 50.
        draw.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        // World y is flipped for the window: at a height of 1080, world y 1000 becomes 80.
        draw.origin = {world.x, Draw2D::ScreenSize().y - world.y};
        draw.scale = {scale.x, scale.y};
        Rect screen = draw.ToScreen(draw.local);
        if (press < 1) {
            // Shrink about this control's centre as drawn (inside any pressed control around it).
            Vector2 c = screen.center();
            s.pressCenter = s.pressCenter + (c - s.pressCenter) * s.pressScale;
            s.pressScale *= press;
        }
        if (s.pressScale < 1) {
            // Only the drawing shrinks: the control still takes the pointer over its whole rectangle.
            draw.origin = s.pressCenter + (draw.origin - s.pressCenter) * s.pressScale;
            draw.scale = draw.scale * s.pressScale;
        }
        for (const auto& owned : o.components()) {
            Component* c = owned.get();
            if (c->IsDestroyed() || !c->GetType().IsA(graphicType)) continue;
            auto* g = static_cast<Graphic*>(c);
            if (!g->enabled()) continue;
            Entry e;
            e.graphic = g;
            e.draw = draw;
            e.draw.color = g->color * g->tint();
            // Opacities multiply: a colour alpha of 0.8 in a group at 0.5, with full tint and
            // visibility, draws at 0.4.
            e.draw.color.a *= s.groups.alpha * g->visibility();
            e.screen = screen;
            e.clip = s.clip;
            e.raycast = g->raycastTarget && s.groups.blocksRaycasts;
            entries_.push_back(e);
        }
        // Runs after this object's own graphics are stored, so the mask clips its descendants but
        // not itself. Nested masks are intersected here, which makes each stored rectangle
        // complete on its own: x 0 to 100 inside a clip of 50 to 200 becomes 50 to 100.
        if (masked) {
            Rect clip = s.clip >= 0 ? Intersect(screen, clips_[static_cast<size_t>(s.clip)]) : screen;
            clips_.push_back(clip);
            s.clip = static_cast<int>(clips_.size()) - 1;
        }
        s.parentSize = size;
        s.parentPivot = pivot;
        s.parentIsRect = true;
    } else {
        // A plain transform breaks the chain of sizes, but the groups, clip and press state still
        // pass through it.
        s.parentIsRect = false;
    }
    for (Transform* child : o.transform().children())
        Walk(child->gameObject(), s);
}

// ---- drawing ----

void UISystem::Submit() {
    Layout();
    frame_.fonts.clear();
    Vector2 size = Draw2D::ScreenSize();
    Rect window{0, 0, size.x, size.y};
    int current = -1;
    for (const Entry& e : entries_) {
        if (!Overlaps(e.screen, window)) continue;
        if (e.clip >= 0 && !Overlaps(e.screen, clips_[static_cast<size_t>(e.clip)])) continue;
        if (e.draw.color.a <= 0) continue;
        // At most one clip is pushed at a time, which is enough because stored clips already
        // include those around them. Entries with clips 0, 0, 1, -1 give push 0, pop, push 1, pop.
        if (e.clip != current) {
            if (current >= 0) Draw2D::PopClip();
            if (e.clip >= 0) Draw2D::PushClip(clips_[static_cast<size_t>(e.clip)]);
            current = e.clip;
        }
        // Quads are cleared for each entry, while fonts gather over the whole frame and are
        // flushed once at the end.
        frame_.quads.clear();
        e.graphic->Populate(e.draw, frame_);
        for (const Quad2D& q : frame_.quads)
            Draw2D::Submit(q);
    }
    if (current >= 0) Draw2D::PopClip();
    for (Font* f : frame_.fonts)
        f->Flush();
}

Font* UISystem::DefaultFont() {
    // A failure is remembered too, so the file search and its log line are not repeated for each
    // request.
    if (defaultFont_ || defaultFontMissing_) return defaultFont_.get();
    ContentLibrary* library = ContentLibrary::Current();
    const std::string key = std::string("font:") + Font::kDefaultPath;
    if (library)
        if (auto cached = library->FindAsset(key)) {
            // The cast is unchecked, so nothing but a Font may be stored under this key.
            defaultFont_ = std::static_pointer_cast<Font>(cached);
            return defaultFont_.get();
        }
    std::filesystem::path file = Font::FindDefaultFile(library ? library->root() : std::filesystem::path());
    // This text is logged when no file is found, as Load, which receives the error string, does
    // not run then.
    std::string error = "not found (install fonts-dejavu-core)";
    if (!file.empty()) defaultFont_ = Font::Load(file, Font::kDefaultPath, &error);
    if (!defaultFont_) {
        defaultFontMissing_ = true;
        Log::Error("UI: the default font ", Font::kDefaultPath, " cannot be used: ", error,
                   "; texts stay blank");
        return nullptr;
    }
    if (library) library->StoreAsset(key, defaultFont_);
    return defaultFont_.get();
}

// ---- pointers ----

void UISystem::InjectPointer(const PointerEvent& event) { pending_.push_back(event); }

void UISystem::PollInput() {
    // DispatchPending does not lay out up front; it relies on layoutValid_, which knows nothing of
    // changes made outside this class.
    Layout();
    DispatchPending();
}

void UISystem::DispatchPending() {
    // Handlers may inject more (a scripted tap): those wait for the next round.
    std::vector<PointerEvent> events;
    events.swap(pending_);
    for (const PointerEvent& e : events)
        Dispatch(e);
}

GameObject* UISystem::HitTest(Vector2 pixel) const {
    // Counts down from the last entry, the topmost, without wrapping the unsigned index. Alpha
    // plays no part, so a fully transparent graphic still takes the hit if its raycast flag is
    // set.
    for (size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = entries_[i];
        if (!e.raycast || !e.screen.Contains(pixel)) continue;
        if (e.clip >= 0 && !clips_[static_cast<size_t>(e.clip)].Contains(pixel)) continue;
        return &e.graphic->gameObject();
    }
    return nullptr;
}

GameObject* UISystem::Raycast(Vector2 pixel) {
    Layout();
    return HitTest(pixel);
}

std::vector<GameObject*> UISystem::RaycastAll(Vector2 pixel) {
    Layout();
    std::vector<GameObject*> out;
    // An object with several raycast graphics under the pixel appears once for each of them.
    for (size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = entries_[i];
        if (!e.raycast || !e.screen.Contains(pixel)) continue;
        if (e.clip >= 0 && !clips_[static_cast<size_t>(e.clip)].Contains(pixel)) continue;
        out.push_back(&e.graphic->gameObject());
    }
    return out;
}

bool UISystem::IsPointerCaptured(int pointerId) const {
    // Uses find because operator[] would create the pointer, and Dispatch would then take it for
    // one it has seen before.
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down && it->second.onUI;
}

// Climbs from the hit object to the nearest one that handles the role. Press and drag are looked
// up separately, so a button inside a scrolling list can take the press while the list takes the
// drag.
Component* UISystem::FindHandler(GameObject* hit, unsigned role) const {
    static const TypeInfo& canvasType = TypeOf<Canvas>();
    for (GameObject* o = hit; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        bool canvasRoot = false;
        for (const auto& owned : o->components()) {
            Component* c = owned.get();
            if (c->IsDestroyed()) continue;
            // Noted before the active check and acted on after the loop, so handlers on the root
            // canvas object itself still get their turn.
            if (&c->GetType() == &canvasType) canvasRoot = static_cast<Canvas*>(c)->IsRootCanvas();
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(c); h && (h->PointerRoles() & role)) return c;
        }
        if (canvasRoot) break; // events stay inside their canvas
    }
    return nullptr;
}

void UISystem::UpdateHover(Pointer& p, GameObject* hit, const PointerData& d) {
    Component* target = hit ? FindHandler(hit, PointerHandler::Press) : nullptr;
    // Compares handlers, not hit objects: moving between two children of one control sends neither
    // exit nor enter.
    if (target == p.hover.get()) return;
    if (PointerHandler* old = Handler(p.hover)) old->OnPointerExit(d);
    p.hover = target;
    if (PointerHandler* now = Handler(p.hover)) now->OnPointerEnter(d);
    layoutValid_ = false;
}

void UISystem::BeginDrag(Pointer& p, const PointerData& d) {
    p.dragging = true;
    // The drag takes the pointer over: a button it started on is released without a click.
    if (p.press.get() != p.drag.get()) {
        if (PointerHandler* h = Handler(p.press)) h->OnPointerUp(d);
        p.press = nullptr;
        p.eligibleForClick = false;
    }
    if (PointerHandler* h = Handler(p.drag)) h->OnBeginDrag(d);
    layoutValid_ = false;
}

void UISystem::Release(Pointer& p, const PointerData& d, bool cancelled) {
    EnsureLayout();
    // Found before any callback runs, since OnPointerUp may move or hide what lies under the
    // pointer.
    Component* over = FindHandler(HitTest(d.position), PointerHandler::Press);
    Component* pressed = p.press.get();
    if (PointerHandler* h = Handler(p.press)) {
        h->OnPointerUp(d);
        layoutValid_ = false;
        // A click needs the release to be over the handler that took the press. That handler is
        // resolved again, as its own OnPointerUp may have disabled it. A cancelled press still
        // gets its up and end-drag calls, but no click.
        if (!cancelled && p.eligibleForClick && over == pressed)
            if (PointerHandler* again = Handler(p.press)) again->OnPointerClick(d);
    }
    if (p.dragging)
        if (PointerHandler* h = Handler(p.drag)) h->OnEndDrag(d);
    p.down = p.dragging = p.eligibleForClick = p.onUI = false;
    p.press = nullptr;
    p.drag = nullptr;
    layoutValid_ = false;
}

void UISystem::Dispatch(const PointerEvent& ev) {
    bool known = pointers_.count(ev.pointerId) > 0;
    // References into a std::map survive insertions, so p stays valid if other pointers are added;
    // only the erase at the end of Dispatch invalidates it.
    Pointer& p = pointers_[ev.pointerId];
    PointerData d;
    d.pointerId = ev.pointerId;
    d.position = ev.position;
    d.pressPosition = p.pressPosition;
    // A pointer seen for the first time has no previous position; without this check a first touch
    // at (500, 300) would report that whole distance as movement.
    d.delta = known ? ev.position - p.position : Vector2::Zero();
    d.isMouse = ev.isMouse;
    p.position = ev.position;
    p.isMouse = ev.isMouse;

    switch (ev.phase) {
    case PointerEvent::Phase::Down: {
        if (p.down) Release(p, d, true); // a lost release: end the old press first
        EnsureLayout();
        GameObject* hit = HitTest(ev.position);
        UpdateHover(p, hit, d);
        p.down = true;
        p.dragging = false;
        p.eligibleForClick = true;
        // Any raycast hit counts, even when no handler is found for it, so a plain panel also
        // captures the pointer.
        p.onUI = hit != nullptr;
        p.pressPosition = d.pressPosition = ev.position;
        p.press = FindHandler(hit, PointerHandler::Press);
        p.drag = FindHandler(hit, PointerHandler::Drag);
        if (PointerHandler* h = Handler(p.press)) {
            h->OnPointerDown(d);
            layoutValid_ = false;
        }
        if (PointerHandler* h = Handler(p.drag); h && h->DragStartsAtOnce()) BeginDrag(p, d);
        break;
    }
    case PointerEvent::Phase::Move: {
        EnsureLayout();
        UpdateHover(p, HitTest(ev.position), d);
        if (!p.down || !Handler(p.drag)) break;
        // Measured from the press point, so slow movement adds up: at a threshold of 10, steps of
        // 3 pixels in one direction reach 3, 6, 9, 12 and start the drag on the fourth. That same
        // event then also delivers OnDrag.
        if (!p.dragging && (ev.position - p.pressPosition).Magnitude() >= dragThreshold) BeginDrag(p, d);
        if (p.dragging)
            if (PointerHandler* h = Handler(p.drag)) {
                h->OnDrag(d);
                layoutValid_ = false;
            }
        break;
    }
    case PointerEvent::Phase::Up:
    case PointerEvent::Phase::Cancel: {
        bool cancelled = ev.phase == PointerEvent::Phase::Cancel;
        if (p.down) Release(p, d, cancelled);
        // A lifted finger hovers over nothing, so it gets its exit and is forgotten. The mouse
        // stays known, which keeps its hover and gives its next event a proper delta.
        if (!ev.isMouse || cancelled) {
            UpdateHover(p, nullptr, d);
            pointers_.erase(ev.pointerId);
        }
        break;
    }
    }
}

} // namespace engine
