#include "Bodywork.h"

namespace modelgen {

void BuildLowerBody(ModelBuilder& m, const Chassis& c) {
    float length = c.front - c.rear, mid = (c.front + c.rear) * 0.5f, hw = c.width * 0.5f, r = c.wheelRadius;
    float well = r + 0.07f;        // half the wheel well's length
    float wellTop = 2 * r + 0.06f; // the well's roof
    // Above the wells: one band the whole length, the nose and tail a little rounded.
    m.Tapered({0, (wellTop + c.belt) * 0.5f, mid}, {c.width, c.belt - wellTop, length}, 0.04f, 0.12f, 0.08f,
              c.paint);
    // Below: three blocks between the wells, and a dark chassis between the wheels.
    float lowH = wellTop - c.clearance, lowY = (wellTop + c.clearance) * 0.5f;
    float f0 = c.frontAxle + well, r0 = c.rearAxle - well;
    m.Box({0, lowY, (c.front + f0) * 0.5f}, {c.width, lowH, c.front - f0}, c.paint);
    m.Box({0, lowY, (c.frontAxle + c.rearAxle) * 0.5f}, {c.width, lowH, c.frontAxle - c.rearAxle - 2 * well},
          c.paint);
    m.Box({0, lowY, (c.rear + r0) * 0.5f}, {c.width, lowH, r0 - c.rear}, c.paint);
    m.Box({0, lowY + 0.05f, mid}, {c.width - 2 * c.wheelWidth - 0.12f, lowH, length - 0.3f}, c.trim);
    // Arches over the wheels and a sill between them.
    for (float side : {-1.0f, 1.0f}) {
        for (float axle : {c.frontAxle, c.rearAxle})
            m.Arch(side * (hw + 0.012f), 0.05f, r, axle, r + 0.05f, r + 0.15f, 6, c.trim);
        m.Box({side * (hw + 0.01f), c.clearance + 0.05f, (c.frontAxle + c.rearAxle) * 0.5f},
              {0.04f, 0.1f, c.frontAxle - c.rearAxle - 2 * (r + 0.15f)}, c.trim);
    }
    // Bumpers and plates.
    for (float end : {c.front, c.rear}) {
        float out = end > mid ? 1.0f : -1.0f;
        m.Box({0, c.clearance + 0.16f, end + out * 0.05f}, {c.width + 0.06f, 0.22f, 0.14f}, c.bumper);
        m.Box({0, c.clearance + 0.2f, end + out * 0.125f}, {0.52f, 0.12f, 0.02f}, Hex("#e8e6dc"));
    }
}

} // namespace modelgen
