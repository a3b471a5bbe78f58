/*
 * Collects screen-space quads from registered layers into batches, one per stretch of unchanged
 * clipping. Collect runs the layers in order; their Submit, PushClip and PopClip calls fill the
 * shared State, and the filled batches are returned.
 */
#include "engine/render/Draw2D.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

struct State {
    // Keyed by order; a multimap keeps layers of equal order as they were added.
    std::multimap<int, std::pair<int, std::function<void()>>> layers;
    int nextId = 1;
    std::vector<Draw2D::Batch> batches;
    std::vector<Rect> clips;
    Vector2 screen{1280, 720};
    bool collecting = false;
};

State& S() {
    // Built on first call, so layers can be added during static initialisation.
    static State s;
    return s;
}

void StartBatch() {
    State& s = S();
    Draw2D::Batch b;
    if (!s.clips.empty()) {
        b.clipped = true;
        b.clip = s.clips.back();
    }
    s.batches.push_back(std::move(b));
}

} // namespace

int Draw2D::AddLayer(int order, std::function<void()> draw) {
    int id = S().nextId++;
    S().layers.emplace(order, std::make_pair(id, std::move(draw)));
    return id;
}

void Draw2D::RemoveLayer(int id) {
    auto& l = S().layers;
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it->second.first == id) {
            l.erase(it);
            return;
        }
}

void Draw2D::Submit(const Quad2D& quad) {
    State& s = S();
    // Quads sent outside Collect are dropped.
    if (!s.collecting) return;
    if (s.batches.empty()) StartBatch();
    s.batches.back().quads.push_back(quad);
}

void Draw2D::PushClip(Rect rect) {
    State& s = S();
    if (!s.clips.empty()) {
        const Rect& o = s.clips.back();
        float x0 = std::max(rect.x, o.x), y0 = std::max(rect.y, o.y);
        float x1 = std::min(rect.xMax(), o.xMax()), y1 = std::min(rect.yMax(), o.yMax());
        // A clip at x 80, width 40, inside one ending at 100 is left 20 wide. Clips that do not
        // meet get size 0.
        rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    s.clips.push_back(rect);
    StartBatch();
}

void Draw2D::PopClip() {
    State& s = S();
    if (!s.clips.empty()) s.clips.pop_back();
    StartBatch();
}

Vector2 Draw2D::ScreenSize() { return S().screen; }
void Draw2D::SetScreenSize(Vector2 pixels) { S().screen = pixels; }

std::vector<Draw2D::Batch> Draw2D::Collect() {
    State& s = S();
    s.batches.clear();
    s.clips.clear();
    s.collecting = true;
    // A layer may remove itself while drawing: walk a copy.
    std::vector<std::function<void()>> draws;
    for (auto& [order, entry] : s.layers) draws.push_back(entry.second);
    for (auto& d : draws) d();
    s.collecting = false;
    // A clip left pushed must not carry into the next frame.
    s.clips.clear();
    std::vector<Batch> out = std::move(s.batches);
    s.batches.clear();
    // Pushing and popping clips opens batches that may receive no quad.
    std::erase_if(out, [](const Batch& b) { return b.quads.empty(); });
    return out;
}

} // namespace engine
