#include "Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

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

} // namespace

std::vector<Sprite> HudSprites() {
    return {{"templates/hud/sprites/steering-wheel.png", SteeringWheel()},
            {"templates/hud/sprites/pedal-gas.png", Pedal(150, 230, 7)},
            {"templates/hud/sprites/pedal-brake.png", Pedal(150, 150, 4)}};
}

} // namespace spritegen
