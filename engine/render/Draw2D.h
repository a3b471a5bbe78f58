#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

// One screen-space quad: pixel coordinates of the drawable, origin at the top left.
struct Quad2D {
    Rect rect;
    Rect uv{0, 0, 1, 1}; // part of the texture, in image space: (0, 0) is its top-left corner
    Color color = Color::White();
    std::shared_ptr<const Texture> texture; // none: a plain colour
    // Text atlases store coverage in the alpha channel only.
    bool alphaOnly = false;
};

// Screen-space drawing after the 3D cameras: UI, on-screen controls, debug overlays. Layers draw in
// their order each frame, when the renderer asks for them; each submits quads with Submit.
class Draw2D {
public:
    static int AddLayer(int order, std::function<void()> draw);
    static void RemoveLayer(int id);

    static void Submit(const Quad2D& quad);
    // Quads outside the clip rectangle are cut (scroll views). Clips nest by intersection.
    static void PushClip(Rect rect);
    static void PopClip();

    static Vector2 ScreenSize();
    static void SetScreenSize(Vector2 pixels);

    // For backends: runs every layer and returns what they submitted, in order.
    struct Batch {
        std::vector<Quad2D> quads;
        bool clipped = false;
        Rect clip;
    };
    static std::vector<Batch> Collect();
};

} // namespace engine
