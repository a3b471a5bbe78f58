/*
 * Draws frames with OpenGL 3.3 or GLES 3.0 and keeps GL copies of the meshes and textures they
 * use. DrawFrame draws its views into a linear-light target and tone-maps that into an 8-bit
 * picture; DrawOverlay adds to this picture, and Present and ReadPixels pass it on, so all three
 * need an earlier DrawFrame. Meshes and textures are uploaded on first use or when their version
 * changes, and evicted after long disuse, resident meshes excepted. The work is done in Impl,
 * whose methods share GL's current state, so their order matters.
 */
#include "engine/render/GlBackend.h"

#include "engine/core/Log.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <cstddef>
#include <cstring>
#include <epoxy/gl.h>
#include <unordered_map>

namespace engine {
namespace {

// ---- shaders: written once for GLSL 3.30 core and GLSL ES 3.00 ----
//
// Lighting happens in linear light into a floating-point target; a last pass applies the exposure
// and the tone curve and writes sRGB. Colours in content (materials, vertex colours, textures, the
// sky) are authored as seen on screen and turned linear on the way in.

const char* kColorSpace = R"(
// A cubic close to the sRGB curve (within a fifth of a percent): cheaper than pow for every fragment.
vec3 ToLinear(vec3 c) {
    c = max(c, vec3(0.0));
    return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878);
}
vec3 ToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
)";

// Locations 0 to 3 advance per vertex and 4 to 8 per instance; MeshFor and BindInstances use the
// same numbers, so change them together. The shadow position is moved from -1..1 to 0..1 because
// textures are sampled in that range. A mirrored model has a negative determinant, which turns the
// cofactor matrix's normals inside out; the sign turns them back.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The cofactor matrix carries normals through non-uniform scale without an inverse.
    vec3 c0 = model[0].xyz, c1 = model[1].xyz, c2 = model[2].xyz;
    mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
    float det = dot(c0, cross(c1, c2));
    vNormal = cofactor * aNormal * (det < 0.0 ? -1.0 : 1.0);
    vWorld = world.xyz;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = vec4(ToLinear(aColor.rgb) * ToLinear(aTint.rgb), aColor.a * aTint.a);
    // Looked up a little off the surface, so a face does not shadow itself.
    vec3 n = normalize(vNormal);
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

// Init puts this in front of both fragment shaders that call ApplyFog. Distance is measured from
// the camera's position, not along its view axis, so turning the camera does not change a point's
// fog. With start 10 and end 110, a point 60 away gets (60 - 10) / 100, half fog.
const char* kFogAndLights = R"(
uniform vec3 uCameraPos;
uniform vec4 uFog; // start, end, on
uniform vec3 uFogColor;
float FogAmount(vec3 world) {
    if (uFog.z < 0.5) return 0.0;
    return clamp((length(world - uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
}
vec3 ApplyFog(vec3 color, vec3 world) { return mix(color, uFogColor, FogAmount(world)); }
)";

// The light's type in uLightPos[i].w is compared exactly, which works because DrawView writes
// plain 0, 1 or 2. Point and spot lights fade to zero at their range: at half of it the factor is
// (1 - 0.25)^2, about 0.56. A spot's edge is soft over a quarter of the way from its outer cosine
// to 1: with 0.5 outside, full strength starts at 0.625.
const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vShadow;
layout(location = 0) out vec4 oColor;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uUnlit;
uniform float uCutoff;
uniform vec3 uAmbient;
uniform vec3 uSkyAmbient;    // the sky's hue, for faces turned up
uniform vec3 uGroundAmbient; // the ground's, for faces turned down
uniform int uLightCount;
uniform vec4 uLightPos[8];   // position, type (0 spot, 1 directional, 2 point)
uniform vec4 uLightDir[8];   // direction it shines, cosine of the cone's half angle
uniform vec4 uLightColor[8]; // colour times intensity, range
uniform vec4 uShadow;        // on, texel size, taps (1 or 9), distance it fades out at
float SunShadow() {
    if (uShadow.x < 0.5) return 1.0;
    if (any(lessThan(vShadow, vec3(0.0))) || any(greaterThan(vShadow, vec3(1.0)))) return 1.0;
    float lit;
    if (uShadow.z < 2.0) {
        lit = texture(uShadowMap, vShadow);
    } else {
        // Nine filtered taps: a soft edge without banding.
        lit = 0.0;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                lit += texture(uShadowMap, vShadow + vec3(float(x), float(y), 0.0) * uShadow.y * 1.25);
        lit /= 9.0;
    }
    float fade = smoothstep(uShadow.w * 0.8, uShadow.w, length(vWorld - uCameraPos));
    return mix(lit, 1.0, fade);
}
void main() {
    vec4 texel = texture(uTexture, vUv);
    vec4 albedo = vec4(ToLinear(texel.rgb), texel.a) * uColor * vColor;
    if (albedo.a < uCutoff) discard;
    vec3 color = albedo.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        // Hemisphere ambient: the sky's colour from above, the ground's bounce from below.
        vec3 light = uAmbient * mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
        for (int i = 0; i < 8; ++i) {
            if (i >= uLightCount) break;
            vec3 l;
            float atten = 1.0;
            if (uLightPos[i].w == 1.0) {
                l = -uLightDir[i].xyz;
                if (i == 0) atten = SunShadow();
            } else {
                vec3 d = uLightPos[i].xyz - vWorld;
                float dist = length(d);
                l = d / max(dist, 1e-4);
                float r = clamp(dist / uLightColor[i].w, 0.0, 1.0);
                atten = (1.0 - r * r) * (1.0 - r * r);
                if (uLightPos[i].w == 0.0) {
                    float outer = uLightDir[i].w;
                    atten *= smoothstep(outer, mix(outer, 1.0, 0.25), dot(-l, uLightDir[i].xyz));
                }
            }
            light += uLightColor[i].rgb * max(dot(n, l), 0.0) * atten;
        }
        color *= light;
    }
    // Emission takes the vertex colour too, so one glowing material serves every lamp of a model.
    color += uEmission * vColor.rgb;
    oColor = vec4(ApplyFog(color, vWorld), albedo.a);
}
)";

// Places vertices as kMeshVertex does and from the same locations, so the shadow pass can use the
// mesh VAOs and instance buffer as they are. Here uViewProj is the sun's matrix.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
out vec2 vUv;
out float vAlpha;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vAlpha = aColor.a * aTint.a;
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Writes no colour, only the rasteriser's depth. A negative uCutoff ends the test before the
// texture is read, so DrawShadowMap need not bind one for opaque materials.
const char* kShadowFragment = R"(
in vec2 vUv;
in float vAlpha;
uniform sampler2D uTexture;
uniform float uAlpha;
uniform float uCutoff;
void main() {
    if (uCutoff >= 0.0 && texture(uTexture, vUv).a * uAlpha * vAlpha < uCutoff) discard;
}
)";

// Positions arrive already placed, in world space for the 3D views and in pixels for the overlay;
// uViewProj is chosen to match.
const char* kDynamicVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Multiplies colours as authored and converts the product to linear, while the mesh shader
// converts each factor first. With uAlphaOnly the texture gives only coverage, and uColor is left
// out.
const char* kDynamicFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uAlphaOnly;
uniform float uCutoff;
uniform int uLinear; // 1 in the 3D views; the overlay is drawn as authored, after the tone curve
void main() {
    vec4 t = texture(uTexture, vUv);
    vec4 c = uAlphaOnly != 0 ? vec4(vColor.rgb, vColor.a * t.a) : t * vColor * uColor;
    if (c.a < uCutoff) discard;
    if (uLinear == 0) {
        oColor = c;
        return;
    }
    oColor = vec4(ApplyFog(ToLinear(c.rgb), vWorld), c.a);
}
)";

// Makes one triangle from gl_VertexID alone: ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3). It
// covers the whole viewport and the rest is clipped, so no vertex buffer is needed.
const char* kFullScreenVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Gets each pixel's direction by taking its near and far points back through the inverse matrix
// and subtracting them. With fog on, the fog's share is (1 - |y|)^6: all of it at the horizon,
// about 1.6% at y = 0.5.
const char* kSkyFragment = R"(
in vec2 vNdc;
layout(location = 0) out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec4 uSkyFog; // colour, on
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float y = dir.y;
    // Blended as painted (on-screen values), then turned linear like everything else.
    vec3 c = ToLinear(y >= 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uBottom, pow(-y, 0.4)));
    // The fog's colour rises into the sky at the horizon, so far things melt into it.
    c = mix(c, uSkyFog.rgb, uSkyFog.a * pow(1.0 - min(abs(y), 1.0), 6.0));
    oColor = vec4(c, 1.0);
}
)";

// Exposure, then a filmic shoulder: colours up to the knee (about 90% on screen) pass unchanged, so
// authored colours and unlit surfaces look as chosen, and brighter light rolls off smoothly to white
// instead of clipping. FXAA
// smooths edges where the target has no multisampling.
const char* kPostFragment = R"(
in vec2 vNdc;
layout(location = 0) out vec4 oColor;
uniform sampler2D uTexture;
uniform float uExposure;
uniform int uFxaa;
uniform vec2 uTexel;
vec3 ToneMap(vec3 c) {
    c *= uExposure;
    const float knee = 0.8;
    vec3 over = max(c - knee, 0.0);
    vec3 rolled = knee + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
    return ToSrgb(mix(c, rolled, step(knee, c)));
}
// Edges are found on the linear picture (luma through a square root, close to how it will look) and
// only the blended result goes through the tone curve: one curve a pixel.
vec3 At(vec2 uv) { return texture(uTexture, uv).rgb; }
float Luma(vec3 c) { return sqrt(clamp(dot(c * uExposure, vec3(0.299, 0.587, 0.114)), 0.0, 1.0)); }
void main() {
    vec2 uv = vNdc * 0.5 + 0.5;
    vec3 m = At(uv);
    if (uFxaa == 0) {
        oColor = vec4(ToneMap(m), 1.0);
        return;
    }
    vec3 nw = At(uv + vec2(-1.0, 1.0) * uTexel), ne = At(uv + vec2(1.0, 1.0) * uTexel);
    vec3 sw = At(uv + vec2(-1.0, -1.0) * uTexel), se = At(uv + vec2(1.0, -1.0) * uTexel);
    float lm = Luma(m), lnw = Luma(nw), lne = Luma(ne), lsw = Luma(sw), lse = Luma(se);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    if (hi - lo < max(0.05, hi * 0.125)) {
        oColor = vec4(ToneMap(m), 1.0);
        return;
    }
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (At(uv + dir * (1.0 / 3.0 - 0.5)) + At(uv + dir * (2.0 / 3.0 - 0.5)));
    vec3 b = a * 0.5 + 0.25 * (At(uv - dir * 0.5) + At(uv + dir * 0.5));
    float lb = Luma(b);
    oColor = vec4(ToneMap((lb < lo || lb > hi) ? a : b), 1.0);
}
)";

// Returns a shader that the caller must delete, or 0 with the driver's message in log, cut to the
// size of buf. On success log is left alone.
GLuint Compile(GLenum kind, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;
    // Caches -1 as well, which GL returns for a uniform the program lacks or does not use; setting
    // location -1 is silently ignored, so callers need no check. The cache belongs to one link of
    // id: linking again would leave stale locations in it.
    GLint U(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint loc = glGetUniformLocation(id, name);
        uniforms.emplace(name, loc);
        return loc;
    }
};

// The header goes first in each source because #version must precede all other code. If the vertex
// stage fails, the fragment stage is not tried, so log holds the first failure. After a failed
// link p.id stays set, and ~Impl deletes the program.
bool Link(Program& p, const std::string& header, const std::string& vs, const std::string& fs,
          const char* what) {
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, header + vs, log);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, header + fs, log) : 0;
    if (!v || !f) {
        Log::Error("GL: the ", what, " shader does not compile: ", log);
        if (v) glDeleteShader(v);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // GL keeps attached shaders alive until the program is deleted, so they can be given up here.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p.id, sizeof buf, nullptr, buf);
        Log::Error("GL: the ", what, " shader does not link: ", buf);
        return false;
    }
    // glUniform acts on the program in use, hence this call first. For a program without uTexture,
    // such as the sky, setting the unit does nothing.
    glUseProgram(p.id);
    glUniform1i(p.U("uTexture"), 0);
    return true;
}

// GL objects of one Mesh, stored under its id. MeshFor compares version with the mesh's to decide
// on a new upload; lastUsed is a frame number that Evict reads.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
    size_t indexCount = 0;
    bool resident = false; // kept until the mesh is forgotten: it may have no CPU copy to upload again
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
};

// First per-instance attribute: four matrix columns, then the tint. Must equal the location of
// aModel0 in the mesh and shadow shaders.
constexpr GLuint kInstanceAttrib = 4;

// Colours set from the CPU, authored as seen on screen, in the linear light the shaders work in.
float Linear(float c) {
    // Negative input counts as 0. For example, 0.5 on screen becomes ((0.5 + 0.055) / 1.055)^2.4,
    // about 0.214. Values above 1 are not capped, so strong emission stays strong.
    c = std::max(c, 0.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
Color Linear(Color c) { return Color(Linear(c.r), Linear(c.g), Linear(c.b), c.a); }

// How much a sky or ground colour tints the ambient light: half its hue, at unit brightness, so a
// blue sky cools the shade without changing how bright the ambient light is.
Color AmbientTint(Color c) {
    // Compares each channel with the mean: (0.2, 0.4, 0.6) has mean 0.4 and gives (0.75, 1, 1.25).
    // A ratio counts as 2 at most, so no channel passes 1.5. Near-black has no usable hue and
    // gives white, which also avoids dividing by almost zero.
    float mean = (c.r + c.g + c.b) / 3;
    if (mean < 1e-4f) return Color::White();
    auto t = [mean](float v) { return 0.5f + 0.5f * std::min(v / mean, 2.0f); };
    return Color(t(c.r), t(c.g), t(c.b), 1);
}

int ShadowMapSize(ShadowQuality q) { return q == ShadowQuality::High ? 2048 : 1024; }

// The sun's view of the part of the camera's frustum within `distance`: an orthographic box around
// that slice's bounding sphere, its centre snapped to whole shadow-map texels so that the shadows'
// edges stay put while the camera moves.
Matrix4x4 FitSunShadow(const RenderView& v, Vector3 sunDir, float distance, int size, float& texelWorld) {
    Matrix4x4 inv = v.viewProjection.Inverse();
    // Takes a corner of the -1..1 clip cube back to world space; the result is homogeneous, so it
    // is divided by its w.
    auto corner = [&](float x, float y, float z) {
        Vector4 p = inv * Vector4(x, y, z, 1);
        return Vector3(p.x, p.y, p.z) / (std::fabs(p.w) > 1e-12f ? p.w : 1e-12f);
    };
    std::vector<Vector3> points;
    for (float y : {-1.0f, 1.0f})
        for (float x : {-1.0f, 1.0f}) {
            Vector3 n = corner(x, y, -1), f = corner(x, y, 1);
            // Cuts each corner's ray at the shadow distance, measured along the view direction.
            // With near 0.3, far 1000 and distance 60, t is 59.7 / 999.7, about 0.06. The clamp
            // keeps the slice inside the frustum when the distance lies outside near..far.
            float dn = Vector3::Dot(n - v.position, v.forward), df = Vector3::Dot(f - v.position, v.forward);
            float t = df - dn > 1e-5f ? Mathf::Clamp((distance - dn) / (df - dn), 0.0f, 1.0f) : 1.0f;
            points.push_back(n);
            points.push_back(n + (f - n) * t);
        }
    Vector3 center;
    for (auto& p : points)
        center += p;
    center /= static_cast<float>(points.size());
    // The sphere keeps its size when the camera turns, and rounding up to a whole unit hides small
    // float differences. Both keep texelWorld constant, without which the snapping below would not
    // hold the edges still.
    float radius = 1;
    for (auto& p : points)
        radius = std::max(radius, Vector3::Distance(p, center));
    radius = std::ceil(radius);
    Vector3 dir = sunDir.Normalized();
    // LookRotation needs an up that is not along the direction, so a sun nearly overhead uses
    // forward.
    Quaternion rot = Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    // A radius of 50 on a 2048 map gives 100 / 2048, about 0.049 units a texel. The centre is
    // snapped in the sun's own axes, because the texel grid runs along them.
    texelWorld = 2 * radius / static_cast<float>(size);
    Vector3 local = Quaternion::Inverse(rot) * center;
    local.x = std::floor(local.x / texelWorld) * texelWorld;
    local.y = std::floor(local.y / texelWorld) * texelWorld;
    center = rot * local;
    // Casters up to this far behind the slice (towards the sun) still throw their shadow into it.
    const float reach = 120;
    // The viewpoint sits radius + reach before the centre, so the slice lies at depths from reach
    // to reach + 2 * radius, which is where the far plane is put.
    Matrix4x4 view = Matrix4x4::TRS(center - dir * (radius + reach), rot, Vector3::One()).Inverse();
    return Matrix4x4::Ortho(-radius, radius, -radius, radius, 0, 2 * radius + reach) * view;
}

} // namespace

// Holds the GL objects and the methods that use them; these work on whatever context is current. A
// name of 0 means that the object does not exist, which the Ensure and Delete methods rely on.
struct GlBackend::Impl {
    std::shared_ptr<GraphicsContext> context;
    std::string description;
    bool es = false;
    Program mesh, dynamic, sky, shadow, post;
    // The finished picture (8-bit, what the overlay, screenshots and the screen see). It needs no
    // depth: the tone-map pass and the overlay draw without a depth test.
    GLuint fbo = 0, colorRb = 0;
    // The scene in linear light: drawn into hdrFbo (multisampled when the GL offers it), resolved
    // into hdrTex for the tone curve.
    GLuint hdrFbo = 0, hdrColorRb = 0, hdrDepthRb = 0, resolveFbo = 0, hdrTex = 0;
    // 0 means that the scene is drawn straight into hdrTex and that Finish switches FXAA on.
    int samples = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    int width = 0, height = 0;
    GLuint instanceVbo = 0, dynamicVao = 0, dynamicVbo = 0, dynamicIbo = 0, skyVao = 0;
    size_t instanceCapacity = 0, dynamicVertexCapacity = 0, dynamicIndexCapacity = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    uint64_t frame = 0;
    bool frameStarted = false;
    // This frame's sun shadow (made for the first view that has a sun, reused by the views after it).
    bool shadowReady = false;
    Matrix4x4 shadowMatrix;
    float shadowTexel = 0, shadowNormalOffset = 0;
    ShadowQuality shadowQuality = ShadowQuality::High;

    ~Impl() {
        if (!context) return;
        // The GL names belong to this context, so it must be current to delete them. This also
        // runs after a failed Init: GL ignores the name 0 in its delete calls, so objects not yet
        // made do no harm.
        context->MakeCurrent();
        for (auto& [id, m] : meshes)
            Free(m);
        for (auto& [id, t] : textures)
            glDeleteTextures(1, &t.id);
        for (Program* p : {&mesh, &dynamic, &sky, &shadow, &post})
            if (p->id) glDeleteProgram(p->id);
        GLuint buffers[] = {instanceVbo, dynamicVbo, dynamicIbo};
        glDeleteBuffers(3, buffers);
        GLuint vaos[] = {dynamicVao, skyVao};
        glDeleteVertexArrays(2, vaos);
        DeleteTarget();
        DeleteShadowMap();
    }

    static void Free(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        GLuint b[] = {m.vbo, m.ibo};
        glDeleteBuffers(2, b);
    }

    // Drops the scene target and the finished picture together. Zeroing the names makes
    // EnsureTarget build them again and a second call harmless.
    void DeleteTarget() {
        GLuint fbos[] = {fbo, hdrFbo, resolveFbo};
        for (GLuint f : fbos)
            if (f) glDeleteFramebuffers(1, &f);
        GLuint rbs[] = {colorRb, hdrColorRb, hdrDepthRb};
        glDeleteRenderbuffers(3, rbs);
        if (hdrTex) glDeleteTextures(1, &hdrTex);
        fbo = colorRb = hdrFbo = hdrColorRb = hdrDepthRb = resolveFbo = hdrTex = 0;
    }

    void DeleteShadowMap() {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        shadowFbo = shadowTex = 0;
        shadowSize = 0;
    }

    // Makes what does not depend on the frame's size; the targets and the shadow map come later,
    // while drawing. On false, what was already made is left to ~Impl.
    bool Init() {
        int version = epoxy_gl_version();
        es = !epoxy_is_desktop_gl();
        description = Log::Join(reinterpret_cast<const char*>(glGetString(GL_VERSION)), " / ",
                                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        // epoxy gives the version as major times ten plus minor: 3.3 is 33, ES 3.0 is 30.
        if ((!es && version < 33) || (es && version < 30)) {
            Log::Error("GL: OpenGL 3.3 or GLES 3.0 is needed, the context has ", description);
            return false;
        }
        // GLSL ES has no default float precision in fragment shaders, so its header names one.
        std::string header =
            es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
        header += kColorSpace;
        std::string fog = kFogAndLights;
        if (!Link(mesh, header, kMeshVertex, fog + kMeshFragment, "mesh") ||
            !Link(dynamic, header, kDynamicVertex, fog + kDynamicFragment, "particle") ||
            !Link(sky, header, kFullScreenVertex, kSkyFragment, "sky") ||
            !Link(shadow, header, kShadowVertex, kShadowFragment, "shadow") ||
            !Link(post, header, kFullScreenVertex, kPostFragment, "tone map"))
            return false;
        glUseProgram(mesh.id);
        // Unit 1, because GL refuses to draw when samplers of different types share a unit, and
        // uTexture has 0.
        glUniform1i(mesh.U("uShadowMap"), 1);

        glGenBuffers(1, &instanceVbo);
        glGenVertexArrays(1, &skyVao);
        glGenVertexArrays(1, &dynamicVao);
        glGenBuffers(1, &dynamicVbo);
        glGenBuffers(1, &dynamicIbo);
        // The VAO records the index buffer bound here and the vertex buffer at each
        // glVertexAttribPointer. Upload later replaces the buffers' storage but not their names,
        // so this setup is needed only once.
        glBindVertexArray(dynamicVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo);
        const GLsizei stride = sizeof(DynamicVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
        glBindVertexArray(0);
        GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            Log::Error("GL: setting up failed with error 0x", std::hex, err);
            return false;
        }
        Log::Info("GL backend on ", description);
        return true;
    }

    // The scene's target: floating point when the GL can draw into it (8-bit otherwise, which
    // only clips highlights), multisampled when it offers samples; FXAA stands in otherwise.
    bool MakeHdrTarget(int w, int h, GLenum format, int wantSamples) {
        glGenTextures(1, &hdrTex);
        glBindTexture(GL_TEXTURE_2D, hdrTex);
        glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, format == GL_RGBA16F ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &hdrFbo);
        glGenRenderbuffers(1, &hdrDepthRb);
        glBindFramebuffer(GL_FRAMEBUFFER, hdrFbo);
        samples = wantSamples;
        // A multisampled renderbuffer cannot be sampled by a shader. The scene is drawn there, and
        // resolveFbo wraps hdrTex as the place Finish resolves it to. Colour and depth must have
        // the same sample count, or the frame buffer is incomplete.
        if (samples > 1) {
            glGenRenderbuffers(1, &hdrColorRb);
            glBindRenderbuffer(GL_RENDERBUFFER, hdrColorRb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, hdrColorRb);
            glBindRenderbuffer(GL_RENDERBUFFER, hdrDepthRb);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
            glGenFramebuffers(1, &resolveFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hdrTex, 0);
            bool resolveOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, hdrFbo);
            if (!resolveOk) return false;
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hdrTex, 0);
            glBindRenderbuffer(GL_RENDERBUFFER, hdrDepthRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, hdrDepthRb);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // Called each frame and returns at once while the size is unchanged, so a new window size
    // takes effect with the next DrawFrame.
    void EnsureTarget(int w, int h) {
        if (fbo && w == width && h == height) return;
        DeleteTarget();
        width = w;
        height = h;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colorRb);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("GL: the ", w, "x", h, " frame buffer is incomplete");

        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // A software rasteriser (Mesa's llvmpipe on a machine without a GPU) offers samples but pays
        // for each in full; FXAA costs it far less.
        bool software = description.find("llvmpipe") != std::string::npos ||
                        description.find("softpipe") != std::string::npos;
        int want = software ? 0 : std::min(4, static_cast<int>(maxSamples));
        // Tried in order: what looks best first, what any GL 3.3 / ES 3.0 can draw into last.
        struct Try {
            GLenum format;
            int samples;
        };
        bool made = false;
        // Half-float with samples, half-float without, then the same two in 8-bit. MakeHdrTarget
        // leaves its objects in the members even when it fails, so each failed try is deleted
        // before the next.
        for (Try t : {Try{GL_RGBA16F, want}, Try{GL_RGBA16F, 0}, Try{GL_RGBA8, want}, Try{GL_RGBA8, 0}}) {
            if (t.samples == 1) t.samples = 0;
            if (MakeHdrTarget(w, h, t.format, t.samples)) {
                made = true;
                break;
            }
            // Only the scene's target is given up; the finished picture's stays.
            if (hdrFbo) glDeleteFramebuffers(1, &hdrFbo);
            if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
            GLuint rbs[] = {hdrColorRb, hdrDepthRb};
            glDeleteRenderbuffers(2, rbs);
            if (hdrTex) glDeleteTextures(1, &hdrTex);
            hdrFbo = resolveFbo = hdrColorRb = hdrDepthRb = hdrTex = 0;
            // Clears the errors of the failed try, so they are not blamed on later calls.
            while (glGetError() != GL_NO_ERROR) {
            }
        }
        if (!made) Log::Error("GL: no ", w, "x", h, " scene target can be made");
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }

    void EnsureShadowMap(int size) {
        if (shadowTex && shadowSize == size) return;
        DeleteShadowMap();
        shadowSize = size;
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        // Compared in the sampler: each lookup is already a filtered two-by-two test.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes sampling return a comparison, as sampler2DShadow expects: 1 where the point's
        // depth is at most the stored one, meaning that nothing nearer the sun covers it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        // There is no colour attachment; some desktop GL versions call the frame buffer incomplete
        // unless colour drawing and reading are switched off.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("GL: the shadow map cannot be made; drawing without shadows");
            DeleteShadowMap();
        }
    }

    // Returns the GL texture for t, uploading it when it is new or its version has changed. Null
    // gives plain white, so untextured materials need no shader of their own. An upload binds to
    // the active unit, so callers make unit 0 active first.
    GLuint TextureFor(const Texture* t) {
        if (!t) t = Texture::White().get();
        GpuTexture& g = textures[t->id()];
        g.lastUsed = frame;
        if (g.id && g.version == t->version()) return g.id;
        if (!g.id) glGenTextures(1, &g.id);
        g.version = t->version();
        glBindTexture(GL_TEXTURE_2D, g.id);
        // An image without width or height still gets at least one texel and keeps the 255 fill
        // below.
        int w = std::max(1, t->width()), h = std::max(1, t->height());
        const size_t bpp = static_cast<size_t>(t->bytesPerPixel());
        // Row 0 of an image is its top; GL's first row is the bottom, where v = 0 samples.
        std::vector<uint8_t> flipped(static_cast<size_t>(w) * static_cast<size_t>(h) * bpp, 255);
        if (t->width() > 0 && t->height() > 0) {
            size_t row = static_cast<size_t>(w) * bpp;
            for (int y = 0; y < h; ++y)
                std::memcpy(&flipped[static_cast<size_t>(h - 1 - y) * row],
                            &t->pixels()[static_cast<size_t>(y) * row], row);
        }
        // Rows have no padding; GL's default alignment of 4 would misread a one-byte mask whose
        // width is not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (t->alphaOnly()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, flipped.data());
            // Sampled as white with the mask in alpha, as an RGBA mask would be.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        }
        // The wrap and filter settings are read only during an upload, so changing them has no
        // effect here until the version changes.
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (t->mipmaps) {
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        return g.id;
    }

    // Returns the GL copy of m, uploading it when it is new or changed. Only an upload binds the
    // VAO, so callers bind it themselves through BindInstances. The reference stays valid while
    // other meshes are added, since unordered_map does not move its elements.
    GpuMesh& MeshFor(const Mesh& m) {
        GpuMesh& g = meshes[m.id()];
        g.lastUsed = frame;
        if (g.vao && g.version == m.version()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        g.version = m.version();
        g.resident = m.resident;
        g.indexCount = m.indices.size();
        // Bound before the index buffer, whose binding is stored in the VAO.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)),
                     m.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        // Indices past the vertices would read outside the buffer: such triangles are dropped.
        std::vector<uint32_t> safe;
        // The indices are copied only when a bad one turns up. A bad triangle is not removed but
        // made 0, 0, 0, which covers no pixel: with four vertices, 2, 3, 9 becomes 0, 0, 0. The
        // index count stays the same, so submesh ranges still fit.
        const std::vector<uint32_t>* idx = &m.indices;
        for (uint32_t i : m.indices)
            if (i >= m.vertices.size()) {
                safe = m.indices;
                for (size_t k = 0; k + 2 < safe.size(); k += 3)
                    if (safe[k] >= m.vertices.size() || safe[k + 1] >= m.vertices.size() ||
                        safe[k + 2] >= m.vertices.size())
                        safe[k] = safe[k + 1] = safe[k + 2] = 0;
                idx = &safe;
                break;
            }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx->size() * sizeof(uint32_t)),
                     idx->data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        // Advance once per instance instead of once per vertex. BindInstances sets their pointers,
        // which differ for each batch.
        for (GLuint a = kInstanceAttrib; a < kInstanceAttrib + 5; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        return g;
    }

    // Every 120 frames, frees what has been unused for more than 600. A mesh last drawn in frame
    // 100 survives the pass at 600 and goes at 720, as 100 + 600 < 720.
    void Evict() {
        if (frame % 120 != 0) return;
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.lastUsed + 600 < frame && !it->second.resident) {
                Free(it->second);
                it = meshes.erase(it);
            } else
                ++it;
        for (auto it = textures.begin(); it != textures.end();)
            if (it->second.lastUsed + 600 < frame) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else
                ++it;
    }

    // Fills a streamed buffer and leaves it bound. When capacity is too small it at least doubles:
    // from 1000 bytes, a need of 1200 gives 2000 and one of 5000 gives 5000. For an index buffer
    // the right VAO must be bound first, as the binding goes into it.
    template <class T>
    static void Upload(GLenum target, GLuint buffer, const std::vector<T>& data, size_t& capacity) {
        glBindBuffer(target, buffer);
        size_t bytes = data.size() * sizeof(T);
        if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
        // Fresh storage each time, so the driver need not wait for draws still reading the old.
        glBufferData(target, static_cast<GLsizeiptr>(std::max<size_t>(capacity, 16)), nullptr,
                     GL_STREAM_DRAW);
        if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data.data());
    }

    static void Blend(BlendMode b) {
        switch (b) {
        case BlendMode::Opaque:
        case BlendMode::Cutout:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that it adds up as coverage: 0.5 over 0.5 gives 0.5 +
            // 0.5 * 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        }
    }

    // p must already be in use, since glUniform acts on the current program.
    void SetViewUniforms(Program& p, const RenderView& v, bool additive) {
        glUniformMatrix4fv(p.U("uViewProj"), 1, GL_FALSE, v.viewProjection.m);
        glUniform3f(p.U("uCameraPos"), v.position.x, v.position.y, v.position.z);
        glUniform4f(p.U("uFog"), v.fog.start, v.fog.end, v.fog.enabled ? 1.0f : 0.0f, 0.0f);
        // Light added through fog fades to nothing, not to the fog's colour.
        Color fc = additive ? Color::Black() : Linear(v.fog.color);
        glUniform3f(p.U("uFogColor"), fc.r, fc.g, fc.b);
    }

    // Starts the instance attributes at record `first` by shifting their byte offsets, because GL
    // 3.3 and ES 3.0 have no draw call with a base instance. The offsets are stored in the mesh's
    // VAO and so are set again for each batch. A matrix column is four floats, hence c * 16.
    void BindInstances(const GpuMesh& g, uint32_t first) {
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei stride = sizeof(InstanceData);
        size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kInstanceAttrib + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * 16));
        glVertexAttribPointer(kInstanceAttrib + 4, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, tint)));
    }

    // GL takes the start as a byte offset into the index buffer: firstIndex 300 becomes 1200.
    static void DrawInstanced(const SubMesh& sm, uint32_t count) {
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(sm.firstIndex) * sizeof(uint32_t)),
                                static_cast<GLsizei>(count));
    }

    // With a mesh, the batch's first and count select instances; without one, they select indices
    // of the view's dynamic geometry. Either way DrawView must have uploaded the view's buffers
    // before.
    void Draw(const RenderView& v, const DrawBatch& b) {
        const Material& m = *b.material;
        Blend(m.blend);
        if (m.doubleSided || !b.mesh)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture.get()));
        // Cutouts drop fragments under their threshold and transparent materials those too faint
        // to see; the rest pass -1, which ordinary alpha does not fall below.
        float cutoff = m.blend == BlendMode::Cutout ? m.alphaCutoff : (m.transparent() ? 0.002f : -1.0f);
        Color color = Linear(m.color), emission = Linear(m.emissionColor);
        if (b.mesh) {
            SubMesh sm = b.mesh->GetSubMesh(b.submesh);
            if (sm.indexCount == 0 || b.count == 0) return;
            glUseProgram(mesh.id);
            SetViewUniforms(mesh, v, m.blend == BlendMode::Additive);
            glUniform4f(mesh.U("uColor"), color.r, color.g, color.b, color.a);
            glUniform3f(mesh.U("uEmission"), emission.r, emission.g, emission.b);
            glUniform4f(mesh.U("uUvTransform"), m.mainTextureScale.x, m.mainTextureScale.y,
                        m.mainTextureOffset.x, m.mainTextureOffset.y);
            glUniform1i(mesh.U("uUnlit"), m.unlit ? 1 : 0);
            glUniform1f(mesh.U("uCutoff"), cutoff);
            const GpuMesh& g = MeshFor(*b.mesh);
            // Compared with the count actually uploaded, and in size_t so that a large firstIndex
            // cannot wrap round in 32 bits and pass.
            if (size_t{sm.firstIndex} + sm.indexCount > g.indexCount) return;
            BindInstances(g, b.first);
            DrawInstanced(sm, b.count);
        } else {
            if (b.count == 0) return;
            glUseProgram(dynamic.id);
            SetViewUniforms(dynamic, v, m.blend == BlendMode::Additive);
            // The authored colour, not the linear one above, because the dynamic shader converts
            // after multiplying.
            glUniform4f(dynamic.U("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform1i(dynamic.U("uAlphaOnly"), 0);
            glUniform1i(dynamic.U("uLinear"), 1);
            glUniform1f(dynamic.U("uCutoff"), cutoff);
            glBindVertexArray(dynamicVao);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(b.first) * sizeof(uint32_t)));
        }
    }

    // The sun's depth from its side, for the view's opaque geometry (cutouts keep their holes).
    void DrawShadowMap(const RenderView& v, const LightData& sun) {
        int size = ShadowMapSize(shadowQuality);
        EnsureShadowMap(size);
        if (!shadowTex) return;
        float distance = v.shadowDistance;
        // Returning before shadowReady is set makes DrawView light the view without shadows.
        if (v.camera == nullptr || distance <= 0) return;
        shadowMatrix = FitSunShadow(v, sun.direction, distance, size, shadowTexel);
        // One and a half texels: with texels 0.05 wide, the lookup moves 0.075 along the normal.
        // Tied to the texel, it follows the map's resolution.
        shadowNormalOffset = shadowTexel * 1.5f;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, size, size);
        // glClear obeys the scissor and the depth mask; a scissor left by an earlier view would
        // clear only part of the map.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        // Both faces, pushed back a little by their slope: thin walls and planes still cast.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(shadow.id);
        glUniformMatrix4fv(shadow.U("uViewProj"), 1, GL_FALSE, shadowMatrix.m);
        glActiveTexture(GL_TEXTURE0);
        // Batches without a mesh cast nothing, nor do decals and transparent batches, which are in
        // other lists. The instances come from instanceVbo, which DrawView has just filled.
        for (const auto& b : v.opaque) {
            if (!b.mesh || b.count == 0) continue;
            const Material& m = *b.material;
            SubMesh sm = b.mesh->GetSubMesh(b.submesh);
            if (sm.indexCount == 0) continue;
            bool cutout = m.blend == BlendMode::Cutout;
            glUniform1f(shadow.U("uCutoff"), cutout ? m.alphaCutoff : -1.0f);
            glUniform1f(shadow.U("uAlpha"), m.color.a);
            glUniform4f(shadow.U("uUvTransform"), m.mainTextureScale.x, m.mainTextureScale.y,
                        m.mainTextureOffset.x, m.mainTextureOffset.y);
            if (cutout) glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture.get()));
            const GpuMesh& g = MeshFor(*b.mesh);
            if (size_t{sm.firstIndex} + sm.indexCount > g.indexCount) continue;
            BindInstances(g, b.first);
            DrawInstanced(sm, b.count);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, hdrFbo);
        shadowReady = true;
    }

    // Neither tests nor writes depth, so what is drawn afterwards covers it; DrawView sets the
    // depth state again before the opaque batches.
    void DrawSky(const RenderView& v) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(sky.id);
        Matrix4x4 inv = v.viewProjection.Inverse();
        glUniformMatrix4fv(sky.U("uInvViewProj"), 1, GL_FALSE, inv.m);
        // The sky's colours stay as authored because the shader blends them before converting. The
        // fog is mixed in after that, so it must be linear already.
        Color top = v.sky.top, horizon = v.sky.horizon, bottom = v.sky.bottom, fog = Linear(v.fog.color);
        glUniform3f(sky.U("uTop"), top.r, top.g, top.b);
        glUniform3f(sky.U("uHorizon"), horizon.r, horizon.g, horizon.b);
        glUniform3f(sky.U("uBottom"), bottom.r, bottom.g, bottom.b);
        glUniform4f(sky.U("uSkyFog"), fog.r, fog.g, fog.b, v.fog.enabled ? 1.0f : 0.0f);
        // An empty VAO: the triangle has no attributes, but a core profile does not draw without a
        // VAO bound.
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Draws one view into its part of the scene target. The shadow map comes first, as it changes
    // the frame buffer and viewport; then the background, the opaque batches that fill the depth
    // buffer, decals, transparent batches and lines.
    void DrawView(const RenderView& v) {
        glUseProgram(mesh.id);
        // Only the first light can cast a shadow, matching the i == 0 test in the mesh shader, so
        // the sun must come first in v.lights.
        bool sunShadow = shadowQuality != ShadowQuality::Off && !v.lights.empty() &&
                         v.lights[0].type == LightType::Directional && v.lights[0].shadows;
        if (sunShadow && !shadowReady) {
            // The shadow pass reads these instances too, so they are needed before it.
            Upload(GL_ARRAY_BUFFER, instanceVbo, v.instances, instanceCapacity);
            DrawShadowMap(v, v.lights[0]);
        }
        sunShadow = sunShadow && shadowReady;

        GLint x = static_cast<GLint>(std::lround(v.pixelRect.x)),
              y = static_cast<GLint>(std::lround(v.pixelRect.y));
        GLsizei w = static_cast<GLsizei>(std::lround(v.pixelRect.width)),
                h = static_cast<GLsizei>(std::lround(v.pixelRect.height));
        glBindFramebuffer(GL_FRAMEBUFFER, hdrFbo);
        glViewport(x, y, w, h);
        // glClear ignores the viewport; without the scissor, a view of half the screen would wipe
        // the other half.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        switch (v.clear) {
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(v);
            break;
        case CameraClearFlags::SolidColor: {
            Color bg = Linear(v.background);
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
        }

        Upload(GL_ARRAY_BUFFER, instanceVbo, v.instances, instanceCapacity);
        // Bound first so that the index buffer goes into this VAO and not into one left bound by
        // an earlier draw.
        glBindVertexArray(dynamicVao);
        Upload(GL_ARRAY_BUFFER, dynamicVbo, v.dynamicVertices, dynamicVertexCapacity);
        Upload(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo, v.dynamicIndices, dynamicIndexCapacity);

        // Lights are the same for every draw of the view.
        glUseProgram(mesh.id);
        Color ambient = Linear(v.ambient);
        glUniform3f(mesh.U("uAmbient"), ambient.r, ambient.g, ambient.b);
        Color skyHue = AmbientTint(Color::Lerp(Linear(v.sky.horizon), Linear(v.sky.top), 0.5f));
        // Light bounced off the ground is dimmer and takes the ground's hue.
        Color groundHue = AmbientTint(Linear(v.sky.bottom)) * 0.55f;
        glUniform3f(mesh.U("uSkyAmbient"), skyHue.r, skyHue.g, skyHue.b);
        glUniform3f(mesh.U("uGroundAmbient"), groundHue.r, groundHue.g, groundHue.b);
        // Room for eight lights of four floats, as in the shader's arrays; kMaxLights must not
        // exceed 8, or the copies below would run past the end. Unused entries stay 0, and
        // uLightCount stops the shader before them.
        GLfloat pos[32] = {}, dir[32] = {}, col[32] = {};
        int n = static_cast<int>(std::min(v.lights.size(), RenderView::kMaxLights));
        for (int i = 0; i < n; ++i) {
            const LightData& l = v.lights[static_cast<size_t>(i)];
            Vector3 d = l.direction.Normalized();
            float type = l.type == LightType::Spot ? 0.0f : (l.type == LightType::Directional ? 1.0f : 2.0f);
            // The shader compares cosines, which spares it an acos: a spot angle of 60 degrees
            // gives cos 30, about 0.866.
            float cosHalf = std::cos(l.spotAngle * 0.5f * Mathf::Deg2Rad);
            Color c = Linear(l.color) * l.intensity;
            float p4[4] = {l.position.x, l.position.y, l.position.z, type}, d4[4] = {d.x, d.y, d.z, cosHalf},
                  c4[4] = {c.r, c.g, c.b, l.range};
            std::memcpy(pos + i * 4, p4, sizeof p4);
            std::memcpy(dir + i * 4, d4, sizeof d4);
            std::memcpy(col + i * 4, c4, sizeof c4);
        }
        glUniform1i(mesh.U("uLightCount"), n);
        glUniform4fv(mesh.U("uLightPos"), 8, pos);
        glUniform4fv(mesh.U("uLightDir"), 8, dir);
        glUniform4fv(mesh.U("uLightColor"), 8, col);
        glUniformMatrix4fv(mesh.U("uShadowMatrix"), 1, GL_FALSE, shadowMatrix.m);
        glUniform1f(mesh.U("uShadowNormalOffset"), sunShadow ? shadowNormalOffset : 0.0f);
        // The size test avoids dividing by 0 when there is no map. High quality takes nine taps,
        // the others one.
        glUniform4f(mesh.U("uShadow"), sunShadow ? 1.0f : 0.0f, shadowSize ? 1.0f / static_cast<float>(shadowSize) : 0,
                    shadowQuality == ShadowQuality::High ? 9.0f : 1.0f, v.shadowDistance);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        // Back to unit 0, because Draw and TextureFor bind to the active unit and would otherwise
        // replace the shadow map on unit 1.
        glActiveTexture(GL_TEXTURE0);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        for (const auto& b : v.opaque)
            Draw(v, b);
        // From here depth is tested but not written: decals and transparent surfaces are hidden by
        // what stands before them but do not hide each other.
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls decals towards the camera in depth, so that they win the test against the surface
        // they lie on.
        glPolygonOffset(-1.0f, -2.0f);
        for (const auto& b : v.decals)
            Draw(v, b);
        glDisable(GL_POLYGON_OFFSET_FILL);
        for (const auto& b : v.transparent)
            Draw(v, b);
        // Last, because DrawLines overwrites dynamicVbo, which the batches above draw from.
        if (!v.lines.empty()) DrawLines(v);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    // The scene's linear light into the finished picture: resolve, exposure, tone curve, sRGB.
    void Finish(float exposure) {
        // The scissor cuts blits and draws too, and the last view left its own switched on.
        glDisable(GL_SCISSOR_TEST);
        if (samples > 1) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, hdrFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
            // Merges each pixel's samples into hdrTex. Both rectangles have the same size, as a
            // multisample resolve requires.
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(post.id);
        glUniform1f(post.U("uExposure"), exposure);
        glUniform1i(post.U("uFxaa"), samples > 1 ? 0 : 1);
        glUniform2f(post.U("uTexel"), 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, hdrTex);
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
    }

    // Debug lines go over everything, hidden parts too: an outline inside a wall is still worth seeing.
    void DrawLines(const RenderView& v) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        Blend(BlendMode::Transparent);
        glUseProgram(dynamic.id);
        glUniformMatrix4fv(dynamic.U("uViewProj"), 1, GL_FALSE, v.viewProjection.m);
        glUniform4f(dynamic.U("uFog"), 0, 1, 0, 0);
        glUniform4f(dynamic.U("uColor"), 1, 1, 1, 1);
        glUniform1i(dynamic.U("uAlphaOnly"), 0);
        glUniform1i(dynamic.U("uLinear"), 1);
        glUniform1f(dynamic.U("uCutoff"), -1.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(nullptr));
        glBindVertexArray(dynamicVao);
        Upload(GL_ARRAY_BUFFER, dynamicVbo, v.lines, dynamicVertexCapacity);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.lines.size()));
        glEnable(GL_DEPTH_TEST);
    }

    // Draws onto the finished picture, after the tone curve, so colours appear as authored. There
    // is no depth test, so quads cover each other purely by their order.
    void Overlay(const std::vector<Draw2D::Batch>& batches, int w, int h) {
        if (batches.empty()) return;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(dynamic.id);
        // Bottom and top are swapped, which puts the origin at the top left, as Quad2D has it.
        Matrix4x4 ortho = Matrix4x4::Ortho(0, static_cast<float>(w), static_cast<float>(h), 0, -1, 1);
        glUniformMatrix4fv(dynamic.U("uViewProj"), 1, GL_FALSE, ortho.m);
        glUniform4f(dynamic.U("uFog"), 0, 1, 0, 0);
        glUniform4f(dynamic.U("uColor"), 1, 1, 1, 1);
        glUniform1f(dynamic.U("uCutoff"), -1.0f);
        glUniform1i(dynamic.U("uLinear"), 0);
        glBindVertexArray(dynamicVao);
        glActiveTexture(GL_TEXTURE0);

        std::vector<DynamicVertex> verts;
        std::vector<uint32_t> indices;
        for (const auto& batch : batches) {
            if (batch.clipped) {
                glEnable(GL_SCISSOR_TEST);
                int sx = static_cast<int>(std::floor(batch.clip.x)),
                    sy = static_cast<int>(std::floor(batch.clip.y));
                int sw = static_cast<int>(std::ceil(batch.clip.width)),
                    sh = static_cast<int>(std::ceil(batch.clip.height));
                // GL measures the scissor from the bottom: in a picture 720 high, a clip at y 100
                // with height 200 starts at 720 - 300 = 420.
                glScissor(sx, height - (sy + sh), std::max(0, sw), std::max(0, sh));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            // Runs of quads with the same texture go in one draw.
            size_t i = 0;
            // i is the first quad of a run and j ends one past its last. Only neighbours are
            // joined, because sorting by texture would change which quad covers which.
            while (i < batch.quads.size()) {
                const Texture* tex = batch.quads[i].texture.get();
                bool alphaOnly = batch.quads[i].alphaOnly;
                verts.clear();
                indices.clear();
                size_t j = i;
                for (; j < batch.quads.size() && batch.quads[j].texture.get() == tex &&
                       batch.quads[j].alphaOnly == alphaOnly;
                     ++j) {
                    const Quad2D& q = batch.quads[j];
                    uint32_t base = static_cast<uint32_t>(verts.size());
                    // Image v runs down from the top row; the upload put that row at t = 1.
                    float u0 = q.uv.x, u1 = q.uv.xMax(), t0 = 1.0f - q.uv.y, t1 = 1.0f - q.uv.yMax();
                    verts.push_back({{q.rect.x, q.rect.y, 0}, {u0, t0}, q.color});
                    verts.push_back({{q.rect.xMax(), q.rect.y, 0}, {u1, t0}, q.color});
                    verts.push_back({{q.rect.xMax(), q.rect.yMax(), 0}, {u1, t1}, q.color});
                    verts.push_back({{q.rect.x, q.rect.yMax(), 0}, {u0, t1}, q.color});
                    // Two triangles over the four corners just added; for the run's second quad
                    // base is 4, giving 4, 5, 6 and 4, 6, 7.
                    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                }
                glBindTexture(GL_TEXTURE_2D, TextureFor(tex));
                glUniform1i(dynamic.U("uAlphaOnly"), alphaOnly ? 1 : 0);
                Upload(GL_ARRAY_BUFFER, dynamicVbo, verts, dynamicVertexCapacity);
                Upload(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo, indices, dynamicIndexCapacity);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
                i = j;
            }
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
};

// Returns null without a context or when Init fails. impl takes the context before Init runs, so
// ~Impl can clean up a failed start.
std::unique_ptr<GlBackend> GlBackend::Create(std::shared_ptr<GraphicsContext> context) {
    if (!context) return nullptr;
    context->MakeCurrent();
    auto impl = std::make_unique<Impl>();
    impl->context = std::move(context);
    if (!impl->Init()) return nullptr;
    return std::unique_ptr<GlBackend>(new GlBackend(std::move(impl)));
}

GlBackend::GlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined after Impl, because unique_ptr needs the complete type to delete it.
GlBackend::~GlBackend() = default;

const std::string& GlBackend::description() const { return impl_->description; }

void GlBackend::DrawFrame(const RenderFrame& frame) {
    Impl& g = *impl_;
    g.context->MakeCurrent();
    // Counted before any drawing, so what is used below carries this frame's number when Evict
    // looks at it.
    ++g.frame;
    // A size of 0 is raised to one pixel, so that the targets can be made and Finish can divide by
    // the size.
    g.EnsureTarget(std::max(1, frame.width), std::max(1, frame.height));
    g.shadowQuality = frame.shadows;
    g.shadowReady = false;
    glBindFramebuffer(GL_FRAMEBUFFER, g.hdrFbo);
    glViewport(0, 0, g.width, g.height);
    // The clear must reach the whole target, so the scissor and masks left by earlier drawing are
    // reset first. Parts that no view covers stay black.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Front faces run clockwise on screen; both the culling in Draw and gl_FrontFacing in the mesh
    // shader depend on it.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    for (const RenderView& v : frame.views)
        g.DrawView(v);
    // One pass tone-maps the whole picture, so the first view's exposure holds for all of them.
    g.Finish(frame.views.empty() ? 1.0f : frame.views.front().exposure);
    g.Evict();
}

// Does nothing before the first DrawFrame, which makes the picture. width and height give the
// range of the quads' coordinates, which is spread over the whole picture.
void GlBackend::DrawOverlay(const std::vector<Draw2D::Batch>& batches, int width, int height) {
    impl_->context->MakeCurrent();
    if (!impl_->fbo) return;
    impl_->Overlay(batches, width, height);
}

void GlBackend::Present() {
    Impl& g = *impl_;
    if (!g.fbo) return;
    if (!g.context->hasScreen()) {
        g.context->Present();
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, g.width, g.height, 0, 0, g.width, g.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    g.context->Present();
}

// True only when the mesh's present version is uploaded. Asking adds no entry and leaves lastUsed
// alone, so it does not delay eviction.
bool GlBackend::HoldsMesh(const Mesh& mesh) const {
    auto it = impl_->meshes.find(mesh.id());
    return it != impl_->meshes.end() && it->second.vao && it->second.version == mesh.version();
}

// Frees a mesh at once, which is how a resident one goes before shutdown, as Evict passes it over.
// An unknown id is ignored.
void GlBackend::ForgetMesh(uint64_t id) {
    Impl& g = *impl_;
    auto it = g.meshes.find(id);
    if (it == g.meshes.end()) return;
    g.context->MakeCurrent();
    g.Free(it->second);
    g.meshes.erase(it);
}

// Copies the finished picture, with any overlay drawn so far, into a new texture; null before the
// first DrawFrame. glReadPixels into memory waits for the GPU to finish, so calling it each frame
// is slow.
std::shared_ptr<Texture> GlBackend::ReadPixels() {
    Impl& g = *impl_;
    if (!g.fbo) return nullptr;
    g.context->MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
    std::vector<uint8_t> px(static_cast<size_t>(g.width) * static_cast<size_t>(g.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    // GL reads bottom row first; images start at the top. The picture is opaque whatever blending
    // left in alpha.
    auto image = Texture::FromPixels(g.width, g.height, nullptr);
    std::vector<uint8_t> out(px.size());
    size_t row = static_cast<size_t>(g.width) * 4;
    for (int y = 0; y < g.height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * row], &px[static_cast<size_t>(g.height - 1 - y) * row],
                    row);
    for (size_t i = 3; i < out.size(); i += 4)
        out[i] = 255;
    image->Update(out.data());
    return image;
}

} // namespace engine
