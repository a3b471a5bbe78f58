#include "Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace spritegen {
namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

// A picture built from layers painted back to front; each layer says, for a point in pixels, whether
// it covers it and with what colour.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}

    using Layer = std::function<bool(float x, float y, Rgba& out)>;

    void Paint(const Layer& layer) {
        constexpr int n = 4;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                Rgba sum{0, 0, 0, 0};
                int hits = 0;
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx) {
                        Rgba c;
                        if (!layer(x + (sx + 0.5f) / n, y + (sy + 0.5f) / n, c)) continue;
                        sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
                        ++hits;
                    }
                if (!hits) continue;
                float cover = sum.a / (n * n);
                Rgba src = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, cover};
                Rgba& d = px_[static_cast<size_t>(y * w_ + x)];
                float a = src.a + d.a * (1 - src.a);
                if (a <= 0) continue;
                d = {(src.r * src.a + d.r * d.a * (1 - src.a)) / a, (src.g * src.a + d.g * d.a * (1 - src.a)) / a,
                     (src.b * src.a + d.b * d.a * (1 - src.a)) / a, a};
            }
    }

    std::shared_ptr<engine::Texture> Image() const {
        std::vector<uint8_t> out(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            const Rgba& p = px_[i];
            out[i * 4 + 0] = static_cast<uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
            out[i * 4 + 1] = static_cast<uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
            out[i * 4 + 2] = static_cast<uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
            out[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255));
        }
        return engine::Texture::FromPixels(w_, h_, out.data());
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

constexpr float kPi = 3.14159265f;

// Distance to a rounded box centred at (cx, cy) with half sizes (hx, hy) and corner radius r.
float RoundBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance to the segment a-b, less its half width.
float Capsule(float x, float y, float ax, float ay, float bx, float by, float half) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t) - half;
}

std::shared_ptr<engine::Texture> SteeringWheel() {
    const int size = 256;
    const float c = size * 0.5f;
    Canvas k(size, size);
    auto polar = [c](float x, float y, float& r, float& angle) {
        r = std::hypot(x - c, y - c);
        angle = std::atan2(x - c, c - y); // 0 at the top, clockwise
    };
    // Shadow under the rim.
    k.Paint([&](float x, float y, Rgba& o) {
        float r, a;
        polar(x, y - 3, r, a);
        o = Hex(0x000000, 0.35f);
        return r < 124 && r > 94;
    });
    // Spokes to the left, right and bottom, under the rim.
    k.Paint([&](float x, float y, Rgba& o) {
        bool on = Capsule(x, y, c, c, c - 104, c + 6, 13) < 0 || Capsule(x, y, c, c, c + 104, c + 6, 13) < 0 ||
                  Capsule(x, y, c, c, c, c + 104, 13) < 0;
        float shade = (y - c) / 104.0f;
        o = Hex(0xb9c0c9);
        o.r -= 0.12f * shade, o.g -= 0.12f * shade, o.b -= 0.12f * shade;
        return on;
    });
    // The rim: dark grip, lighter towards the top, with finger grips.
    k.Paint([&](float x, float y, Rgba& o) {
        float r, a;
        polar(x, y, r, a);
        if (r > 122 || r < 98) return false;
        float light = 0.5f + 0.5f * std::cos(a); // brightest at the top
        float edge = 1 - std::fabs(r - 110) / 12;
        Rgba base = Hex(0x2a2f37);
        float lift = 0.08f * light + 0.06f * edge;
        bool grip = std::fabs(std::fmod(a + 2 * kPi, kPi / 14) - kPi / 28) < 0.018f && std::fabs(a) > 0.3f;
        if (grip) lift -= 0.05f;
        o = {base.r + lift, base.g + lift, base.b + lift + 0.01f, 1};
        return true;
    });
    // Hub with the bank's coin.
    k.Paint([&](float x, float y, Rgba& o) {
        float r = std::hypot(x - c, y - c);
        o = Hex(0x1d2127);
        return r < 38;
    });
    k.Paint([&](float x, float y, Rgba& o) {
        float r = std::hypot(x - c, y - c);
        o = Hex(0xf2b705);
        return (r < 24 && r > 18) || RoundBox(x, y, c, c, 3.5f, 11, 2) < 0;
    });
    return k.Image();
}

// A ribbed pedal plate, light grey so the HUD's colour tints it.
std::shared_ptr<engine::Texture> Pedal(int w, int h, int ribs) {
    Canvas k(w, h);
    float cx = w * 0.5f, cy = h * 0.5f, hx = w * 0.5f - 4, hy = h * 0.5f - 4;
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0x000000, 0.3f);
        return RoundBox(x, y - 3, cx, cy, hx, hy, 18) < 0;
    });
    k.Paint([&](float x, float y, Rgba& o) {
        float d = RoundBox(x, y, cx, cy, hx, hy - 2, 18);
        float shade = 0.1f * (y / h);
        o = d > -5 ? Hex(0x9aa1aa) : Hex(0xe8ebef);
        o.r -= shade, o.g -= shade, o.b -= shade;
        return d < 0;
    });
    float top = 22, bottom = h - 26.0f, step = (bottom - top) / static_cast<float>(ribs);
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0x6f7782);
        for (int i = 0; i < ribs; ++i) {
            float ry = top + step * (static_cast<float>(i) + 0.5f);
            if (RoundBox(x, y, cx, ry, hx - 18, step * 0.22f, step * 0.2f) < 0) return true;
        }
        return false;
    });
    return k.Image();
}

// Whether (x, y) lies inside the polygon (even-odd rule); with the canvas's sub-samples the edges
// come out smooth.
bool Inside(float x, float y, const std::vector<std::pair<float, float>>& poly) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        auto [xi, yi] = poly[i];
        auto [xj, yj] = poly[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

std::vector<std::pair<float, float>> StarPoints(float cx, float cy, float outer, float inner) {
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i < 10; ++i) {
        float r = i % 2 ? inner : outer;
        float a = kPi * static_cast<float>(i) / 5;
        p.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
    }
    return p;
}

// A five-pointed star, light with a bevelled look (upper faces brighter) so each Image's colour
// tints it: gold when earned, dim when not. A soft shadow keeps it readable over the town.
std::shared_ptr<engine::Texture> Star() {
    const int size = 128;
    const float c = size * 0.5f;
    Canvas k(size, size);
    auto outer = StarPoints(c, c + 4, 60, 25);
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0x000000, 0.3f);
        return Inside(x, y - 4, outer);
    });
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0xd9d9d9);
        return Inside(x, y, outer);
    });
    // Each of the ten facets from a tip to the centre, lit from the upper left.
    auto inner = StarPoints(c, c + 4, 50, 21);
    k.Paint([&](float x, float y, Rgba& o) {
        if (!Inside(x, y, inner)) return false;
        float a = std::atan2(x - c, (c + 4) - y);
        float facet = std::floor((a + 2 * kPi) / (kPi / 5));
        float light = 0.5f + 0.5f * std::cos(facet * kPi / 5 + kPi / 10 + 0.7f);
        float v = 0.82f + 0.18f * light;
        o = {v, v, v, 1};
        return true;
    });
    return k.Image();
}

using Shape = std::function<bool(float x, float y)>;

// A white icon on a clear background, with a faint dark edge so it reads over bright scenes.
std::shared_ptr<engine::Texture> Icon(int w, int h, const Shape& shape) {
    Canvas k(w, h);
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0x000000, 0.35f);
        return shape(x, y - 2) || shape(x - 1.5f, y) || shape(x + 1.5f, y) || shape(x, y + 1.5f);
    });
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0xffffff);
        return shape(x, y);
    });
    return k.Image();
}

// An arrow pointing left (or right): the turn indicator.
bool Arrow(float x, float y, bool right) {
    if (right) x = 128 - x;
    return Inside(x, y, {{26, 64}, {62, 30}, {62, 50}, {100, 50}, {100, 78}, {62, 78}, {62, 98}});
}

// Two nested triangles: the hazard warning lights.
bool Hazard(float x, float y) {
    auto tri = [](float s, float cy) {
        float h = s * 0.866f;
        return std::vector<std::pair<float, float>>{{64, cy - h * 0.62f}, {64 + s / 2, cy + h * 0.38f},
                                                    {64 - s / 2, cy + h * 0.38f}};
    };
    bool outerRing = Inside(x, y, tri(92, 70)) && !Inside(x, y, tri(62, 70));
    bool innerRing = Inside(x, y, tri(40, 70)) && !Inside(x, y, tri(18, 70));
    return outerRing || innerRing;
}

// A head lamp (flat face left, round back right) throwing five beams to the left.
bool HeadLights(float x, float y) {
    float d = std::hypot(x - 70, y - 64);
    bool lamp = (x >= 66 && d < 30) || (x >= 60 && x < 70 && std::fabs(y - 64) < 30);
    if (lamp) return true;
    if (x > 66 && d < 30) return true;
    for (int i = 0; i < 5; ++i) {
        float by = 40 + 12.0f * static_cast<float>(i);
        if (Capsule(x, y, 20, by + 5, 50, by, 3.2f) < 0) return true;
    }
    return false;
}

// A camera: a rounded body, the view finder's bump and a ring lens.
bool CameraIcon(float x, float y) {
    float lens = std::hypot(x - 64, y - 70);
    if (lens < 12) return true;
    if (lens < 20) return false;
    return RoundBox(x, y, 64, 70, 44, 28, 9) < 0 || RoundBox(x, y, 64, 40, 16, 8, 3) < 0;
}

bool Pause(float x, float y) {
    return RoundBox(x, y, 48, 64, 11, 34, 4) < 0 || RoundBox(x, y, 80, 64, 11, 34, 4) < 0;
}

// Gun side views, muzzle to the right, in a 192 x 96 picture.
bool Box(float x, float y, float x0, float y0, float x1, float y1, float r = 2) {
    return RoundBox(x, y, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, r) < 0;
}

bool Pistol(float x, float y) {
    return Box(x, y, 52, 26, 142, 44) || Box(x, y, 140, 30, 150, 40, 1) ||
           Inside(x, y, {{58, 42}, {84, 42}, {80, 80}, {56, 80}}) ||
           (Box(x, y, 80, 42, 106, 56, 5) && !Box(x, y, 86, 44, 100, 52, 3));
}

bool Mp5(float x, float y) {
    return Box(x, y, 40, 32, 138, 48) || Box(x, y, 136, 36, 162, 44, 1) || Box(x, y, 20, 36, 44, 46) ||
           Box(x, y, 14, 32, 22, 58) || Inside(x, y, {{64, 46}, {78, 46}, {72, 72}, {60, 72}}) ||
           Inside(x, y, {{96, 46}, {108, 46}, {112, 84}, {104, 86}}) || Box(x, y, 112, 46, 132, 56, 3);
}

bool Shotgun(float x, float y) {
    return Box(x, y, 58, 36, 112, 48) || Box(x, y, 110, 38, 184, 44, 1) || Box(x, y, 116, 46, 176, 52, 2) ||
           Box(x, y, 126, 45, 154, 56, 3) || Inside(x, y, {{8, 44}, {60, 38}, {66, 50}, {58, 58}, {10, 64}}) ||
           Inside(x, y, {{62, 46}, {74, 46}, {70, 66}, {60, 66}});
}

bool Ak47(float x, float y) {
    return Box(x, y, 52, 34, 138, 46) || Box(x, y, 136, 37, 180, 42, 1) || Box(x, y, 138, 42, 160, 48, 2) ||
           Box(x, y, 170, 28, 174, 37, 1) || Inside(x, y, {{8, 42}, {54, 36}, {58, 48}, {12, 60}}) ||
           Inside(x, y, {{60, 46}, {72, 46}, {66, 68}, {56, 68}}) ||
           Inside(x, y, {{92, 46}, {106, 46}, {116, 72}, {104, 78}, {92, 56}});
}

bool M4(float x, float y) {
    return Box(x, y, 50, 34, 136, 48) || Box(x, y, 134, 38, 176, 44, 1) || Box(x, y, 82, 24, 112, 28, 1) ||
           Box(x, y, 86, 26, 90, 36, 0) || Box(x, y, 106, 26, 110, 36, 0) || Box(x, y, 14, 36, 50, 46) ||
           Box(x, y, 10, 32, 20, 58) || Inside(x, y, {{58, 46}, {70, 46}, {66, 68}, {54, 68}}) ||
           Box(x, y, 84, 46, 98, 74, 2) || Box(x, y, 166, 30, 170, 38, 1);
}

bool Sniper(float x, float y) {
    return Box(x, y, 46, 40, 120, 52) || Box(x, y, 118, 43, 188, 48, 1) || Box(x, y, 70, 24, 116, 34, 4) ||
           Box(x, y, 64, 26, 72, 32, 2) || Box(x, y, 114, 25, 122, 33, 2) || Box(x, y, 84, 33, 90, 40, 0) ||
           Box(x, y, 100, 33, 106, 40, 0) || Inside(x, y, {{6, 46}, {48, 40}, {52, 54}, {40, 66}, {8, 66}}) ||
           Inside(x, y, {{54, 50}, {66, 50}, {62, 70}, {50, 70}}) || Capsule(x, y, 150, 50, 160, 70, 1.6f) < 0;
}

// Menu and HUD surfaces, drawn small and sliced (their corners kept, the middle stretched).

// A flat rounded panel, white so each Image's colour sets it.
std::shared_ptr<engine::Texture> Panel() {
    Canvas k(64, 64);
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0xffffff);
        return RoundBox(x, y, 32, 32, 32, 32, 14) < 0;
    });
    return k.Image();
}

// A button: rounded, a faint gloss on its upper half and a darker lip along the bottom, so a
// tinted button reads as something to press.
std::shared_ptr<engine::Texture> ButtonFace() {
    Canvas k(64, 64);
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0xa8a8a8);
        return RoundBox(x, y, 32, 32, 32, 32, 14) < 0;
    });
    k.Paint([&](float x, float y, Rgba& o) {
        o = y < 30 ? Hex(0xffffff) : Hex(0xececec);
        return RoundBox(x, y, 32, 29, 32, 29, 14) < 0;
    });
    return k.Image();
}

// The selection frame: a rounded outline whose corners follow the panels' and buttons'.
std::shared_ptr<engine::Texture> Frame() {
    Canvas k(64, 64);
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0xffffff);
        return RoundBox(x, y, 32, 32, 32, 32, 14) < 0 && RoundBox(x, y, 32, 32, 26, 26, 8) >= 0;
    });
    return k.Image();
}

// The slider's knob: a shaded disc with a ring.
std::shared_ptr<engine::Texture> Knob() {
    Canvas k(64, 64);
    k.Paint([&](float x, float y, Rgba& o) {
        o = Hex(0x000000, 0.3f);
        return std::hypot(x - 32, y - 34) < 28;
    });
    k.Paint([&](float x, float y, Rgba& o) {
        float d = std::hypot(x - 32, y - 32);
        float v = 1.0f - 0.18f * (y / 64.0f);
        o = d > 21 ? Rgba{v * 0.86f, v * 0.88f, v * 0.9f, 1} : Rgba{v, v, v, 1};
        return d < 27;
    });
    return k.Image();
}

} // namespace

std::vector<Sprite> HudSprites() {
    return {{"templates/hud/sprites/steering-wheel.png", SteeringWheel()},
            {"templates/hud/sprites/pedal-gas.png", Pedal(150, 230, 7)},
            {"templates/hud/sprites/pedal-brake.png", Pedal(150, 150, 4)},
            {"templates/hud/sprites/star.png", Star()},
            {"templates/hud/sprites/icon-left.png", Icon(128, 128, [](float x, float y) { return Arrow(x, y, false); })},
            {"templates/hud/sprites/icon-right.png", Icon(128, 128, [](float x, float y) { return Arrow(x, y, true); })},
            {"templates/hud/sprites/icon-hazard.png", Icon(128, 128, Hazard)},
            {"templates/hud/sprites/icon-head-lights.png", Icon(128, 128, HeadLights)},
            {"templates/hud/sprites/icon-camera.png", Icon(128, 128, CameraIcon)},
            {"templates/hud/sprites/icon-pause.png", Icon(128, 128, Pause)},
            {"templates/hud/sprites/gun-pistol.png", Icon(192, 96, Pistol)},
            {"templates/hud/sprites/gun-mp5.png", Icon(192, 96, Mp5)},
            {"templates/hud/sprites/gun-shotgun.png", Icon(192, 96, Shotgun)},
            {"templates/hud/sprites/gun-ak47.png", Icon(192, 96, Ak47)},
            {"templates/hud/sprites/gun-m4.png", Icon(192, 96, M4)},
            {"templates/hud/sprites/gun-sniper.png", Icon(192, 96, Sniper)},
            {"templates/ui/sprites/panel.png", Panel()},
            {"templates/ui/sprites/button.png", ButtonFace()},
            {"templates/ui/sprites/knob.png", Knob()},
            {"templates/ui/sprites/frame.png", Frame()}};
}

} // namespace spritegen
