/*
 * Paints a north-up map around the followed target, using world x as map x and world z as map y.
 * Populate layers it from the bottom up: ground, area footprints, route, items, then the target's
 * arrow. Footprints are read from the scene once and cached in world metres, while positions of
 * items and route points are read anew on each draw. Shapes pass through one clipping sink, so
 * nothing spills out of the element.
 */
#include "kits/minimap/MiniMap.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "kits/minimap/MiniMapItem.h"
#include "kits/minimap/MiniMapSystem.h"
#include "kits/shapes/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kits::minimap {

using engine::Color;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

CONVOY_REGISTER(MiniMap)

void MiniMapArea::Reflect(engine::RecordBuilder<MiniMapArea>& r) {
    r.Field("root", &MiniMapArea::root);
    r.Field("color", &MiniMapArea::color);
}

void MiniMap::Reflect(engine::TypeBuilder<MiniMap>& t) {
    t.Field("target", &MiniMap::target);
    t.Field("viewRadius", &MiniMap::viewRadius);
    t.Field("areas", &MiniMap::areas);
    t.Field("showTarget", &MiniMap::showTarget);
    t.Field("targetColor", &MiniMap::targetColor);
    t.Field("targetSize", &MiniMap::targetSize);
    t.Field("route", &MiniMap::route);
    t.Field("routeColor", &MiniMap::routeColor);
    t.Field("routeWidth", &MiniMap::routeWidth);
    t.Operation("SetTarget", &MiniMap::SetTarget);
    t.Operation("Refresh", &MiniMap::Refresh);
}

MiniMap::MiniMap() {
    // The map is a picture; touches go to whatever lies under it.
    raycastTarget = false;
    color = {0.16f, 0.22f, 0.18f, 0.92f};
}

void MiniMap::SetTarget(engine::GameObject* followed) {
    // Passing null clears the target, and the map then centres on the world origin.
    target = followed ? &followed->transform() : nullptr;
}

engine::GameObject* MiniMap::followed() const {
    engine::Transform* t = target;
    return t ? &t->gameObject() : nullptr;
}

float MiniMap::MetresToLocal(Rect local) const {
    // A zero or negative range shows nothing rather than dividing by it.
    if (!(viewRadius > 0)) return 0.0f;
    // The shorter side spans twice the radius: a 180 by 240 map with radius 90 gets 1 unit per
    // metre, and the longer side simply shows more ground.
    return 0.5f * std::min(local.width, local.height) / viewRadius;
}

Vector2 MiniMap::WorldToMap(Vector3 world, Rect local) const {
    engine::Transform* t = target;
    // Populate picks its centre by the same rule; the two must agree or items and route would
    // drift off the areas.
    const Vector3 centre = t ? t->position() : Vector3::Zero();
    const float s = MetresToLocal(local);
    return local.center() + Vector2(world.x - centre.x, world.z - centre.z) * s;
}

const std::vector<MiniMap::Footprint>& MiniMap::footprints() const {
    // The cache is mutable because drawing is const and the first draw has to fill it.
    if (!footprintsRead_) ReadFootprints();
    return footprints_;
}

void MiniMap::ReadFootprints() const {
    footprints_.clear();
    footprintsRead_ = true;
    for (const MiniMapArea& area : areas) {
        engine::Transform* root = area.root;
        if (!root) continue;
        for (engine::Transform* child : root->children()) {
            // Activity is judged at reading time: a child switched on or off later changes the map
            // only after Refresh.
            if (!child->gameObject().activeInHierarchy()) continue;
            float x0 = INFINITY, z0 = INFINITY, x1 = -INFINITY, z1 = -INFINITY;
            for (float sx : {-0.5f, 0.5f})
                for (float sz : {-0.5f, 0.5f}) {
                    // The corners are taken in world space and then boxed along the axes, so a
                    // turned shape grows: a 10 m square turned by 45 degrees becomes about 14.1 m
                    // wide.
                    Vector3 p = child->TransformPoint({sx, 0.0f, sz});
                    x0 = std::min(x0, p.x);
                    x1 = std::max(x1, p.x);
                    z0 = std::min(z0, p.z);
                    z1 = std::max(z1, p.z);
                }
            // Shapes with no extent along x or z are dropped, as they would cover no area.
            if (x1 > x0 && z1 > z0) footprints_.push_back({Rect(x0, z0, x1 - x0, z1 - z0), area.color});
        }
    }
}

namespace {

// Heading on the map (x east, y north) of a transform's forward; north when it looks straight down.
Vector2 Heading(const engine::Transform& t) {
    Vector3 f = t.forward();
    Vector2 h{f.x, f.z};
    return h.SqrMagnitude() > 1e-8f ? h.Normalized() : Vector2(0, 1);
}

// Moves a point outside `inner` back onto its edge, along the line from the centre.
Vector2 KeepInside(Vector2 p, Rect inner) {
    const Vector2 c = inner.center();
    const Vector2 d = p - c;
    const float hx = inner.width * 0.5f, hy = inner.height * 0.5f;
    float t = 1.0f;
    // One factor scales both axes, which preserves the direction from the centre. With half sizes
    // of 83, an offset of (166, 83) gets t = 0.5 and lands at (83, 41.5).
    if (std::fabs(d.x) > hx) t = std::min(t, hx / std::fabs(d.x));
    if (std::fabs(d.y) > hy) t = std::min(t, hy / std::fabs(d.y));
    return c + d * t;
}

// How far the arrows' bases are cut in: the heading reads at any angle.
constexpr float DartNotch = 0.35f;

bool Inside(Vector2 p, Rect r) { return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax(); }

} // namespace

void MiniMap::Populate(const engine::GraphicDraw& draw, engine::UIFrame& frame) const {
    const Rect local = draw.local;
    const float s = MetresToLocal(local);
    if (draw.scale.y <= 0 || local.width <= 0 || local.height <= 0) return;
    const float strip = 2.0f / draw.scale.y;
    // The canvas groups' fade, applied to every colour the map uses.
    const float fade = color.a > 0 ? draw.color.a / color.a : 1.0f;
    // If the graphic's own alpha is 0.92 and it is drawn at 0.46, the fade is 0.5 and an opaque
    // area comes out half transparent.
    auto faded = [fade](Color c) { return Color(c.r, c.g, c.b, c.a * fade); };

    Color paint = draw.color;
    // The sink holds paint by reference: assigning paint before a shape is what colours it.
    auto emit = [&](Rect r) { frame.Emit(draw, r, {0, 0, 1, 1}, paint, nullptr); };
    const shapes::RectSink clipped = shapes::ClipTo(local, emit);

    clipped(local);
    // Without a usable range the ground is still painted, but nothing can be placed on it.
    if (s <= 0) return;

    engine::Transform* followedT = target;
    const Vector3 centre = followedT ? followedT->position() : Vector3::Zero();
    for (const Footprint& f : footprints()) {
        paint = faded(f.color);
        clipped(Rect(local.center().x + (f.ground.x - centre.x) * s,
                     local.center().y + (f.ground.y - centre.z) * s, f.ground.width * s,
                     f.ground.height * s));
    }

    if (followedT && routeWidth > 0) {
        paint = faded(routeColor);
        // The target always maps to the centre, so the route starts there.
        Vector2 from = local.center();
        for (const auto& ref : route) {
            engine::Transform* point = ref;
            // A skipped point leaves from unchanged, so the line runs straight from the last point
            // used to the next active one.
            if (!point || !point->gameObject().activeInHierarchy()) continue;
            const Vector2 to = WorldToMap(point->position(), local);
            const Vector2 along = to - from;
            // Points that fall together on the map have no direction to build a side from.
            if (along.SqrMagnitude() > 1e-6f) {
                const Vector2 side = Vector2(-along.y, along.x).Normalized() * (routeWidth * 0.5f);
                // The segment is a rectangle cut along one diagonal into two triangles.
                shapes::FillTriangle(from + side, to + side, to - side, strip, clipped);
                shapes::FillTriangle(from + side, to - side, from - side, strip, clipped);
                // A disc as wide as the line fills the wedge left open where two segments meet at
                // an angle.
                shapes::FillDisc(to, routeWidth * 0.5f, strip, clipped);
            }
            from = to;
        }
    }

    // Find is used so that drawing a map never creates the system.
    if (MiniMapSystem* system = MiniMapSystem::Find())
        for (const auto& ref : system->items()) {
            MiniMapItem* item = ref;
            if (!item || item->hidden || !item->IsActiveAndEnabled()) continue;
            const float size = item->size;
            Vector2 p = WorldToMap(item->transform().position(), local);
            // Only the marker's middle is tested, so an item without keepInView vanishes as its
            // middle crosses the edge, even if part of it would still fit.
            if (!Inside(p, local)) {
                if (!item->keepInView) continue;
                // Insetting by half the marker's size keeps the whole marker visible: a 14-unit
                // marker on a 180-unit map may move within 166 units.
                Rect inner(local.x + size * 0.5f, local.y + size * 0.5f, std::max(0.0f, local.width - size),
                           std::max(0.0f, local.height - size));
                p = KeepInside(p, inner);
            }
            paint = faded(item->color);
            switch (item->shape) {
            case MiniMapItem::Shape::Square:
                clipped(Rect(p.x - size * 0.5f, p.y - size * 0.5f, size, size));
                break;
            case MiniMapItem::Shape::Arrow: {
                Vector2 h = Heading(item->transform());
                // The tip lies half a size ahead of the position and the base half a size behind,
                // which centres the arrow on the item.
                shapes::FillDart(p + h * (size * 0.5f), h, size, size * 0.8f, DartNotch, strip, clipped);
                break;
            }
            default:
                shapes::FillDisc(p, size * 0.5f, strip, clipped);
                break;
            }
        }

    if (showTarget && followedT) {
        const Vector2 h = Heading(*followedT);
        const Vector2 c = local.center();
        // A dark rim first, so the arrow reads on roads and grass alike.
        paint = faded({0.05f, 0.05f, 0.05f, 0.9f});
        // At size 26 the arrow reaches 16.9 units ahead of the centre and 9.1 behind. The rim
        // reaches 19.9 and 11.1, so it shows at both ends and along the sides.
        shapes::FillDart(c + h * (targetSize * 0.65f + 3.0f), h, targetSize + 5.0f, targetSize * 0.75f + 5.0f,
                         DartNotch, strip, clipped);
        paint = faded(targetColor);
        shapes::FillDart(c + h * (targetSize * 0.65f), h, targetSize, targetSize * 0.75f, DartNotch, strip, clipped);
    }
}

} // namespace kits::minimap
