#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// A textured quad lying on a surface: bullet holes, scorch marks, tyre marks. It lies in the
// object's x-y plane and faces along the object's forward axis, which points out of the surface;
// `offset` lifts it off the surface so it never flickers. Fade it with color's alpha: decals of one
// material are drawn together whatever their colours.
class Decal : public Renderer {
    CONVOY_COMPONENT(Decal, Renderer)
public:
    Vector2 size{0.5f, 0.5f};
    Color color = Color::White();
    float offset = 0.01f;

    // Puts the decal at `point` on a surface whose normal is `normal`, turned `spinDegrees` about it.
    void Place(Vector3 point, Vector3 normal, float spinDegrees = 0.0f);

    Bounds bounds() const override;
    void Collect(RenderCollector& out) override;

    static void Reflect(TypeBuilder<Decal>& t);

private:
    Matrix4x4 QuadMatrix() const;
};

} // namespace engine
