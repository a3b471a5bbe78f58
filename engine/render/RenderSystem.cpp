/*
 * Gathers the enabled cameras, lights, settings and renderers into a frame and hands it to a
 * backend. A renderer added here sits in loose_, asked for its draws in every view whose camera
 * shows its layer, or in filed_, where the grid holds copies of its draws; standing still files
 * it, and a move or a changed draw sends it back. Render builds and draws the views, then EndFrame
 * adds the 2D overlay and presents, once for each Render. Slots stored in the renderers give their
 * list positions, so any change to a list must update them.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <algorithm>

namespace engine {

RenderSystem::RenderSystem() : RenderSystem(std::make_unique<NullBackend>()) {}

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {
    // A null backend is replaced here and in SetBackend, so the other methods call backend_
    // without checking it.
    if (!backend_) backend_ = std::make_unique<NullBackend>();
}

// Renderers may outlive the system: their watches, grid links and back pointers are cleared, so
// nothing leads back to it. The watches go first, found through filed_.
RenderSystem::~RenderSystem() {
    for (Renderer* r : filed_)
        if (r->transform().watcher() == this) r->transform().Watch(nullptr);
    grid_.Clear();
    for (Renderer* r : renderers_) {
        r->system_ = nullptr;
        r->listSlot_ = SIZE_MAX;
    }
}

// Adds the system on first use, where Find returns null instead; teardown code should use Find.
RenderSystem& RenderSystem::Get() {
    Engine& e = Engine::Current();
    if (RenderSystem* s = e.GetSystem<RenderSystem>()) return *s;
    return e.AddSystem<RenderSystem>();
}

RenderSystem* RenderSystem::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<RenderSystem>() : nullptr;
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // The old backend goes first: it may own the GL context the new one replaces.
    backend_.reset();
    backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
    // Merged meshes may have let go of their vertices for the old backend: the new one gets them
    // made again.
    grid_.Remerge();
    // The ids are thrown away: they name meshes the old backend may have held, and that backend is
    // gone.
    grid_.TakeDropped();
}

// On failure it returns before SetBackend, so the backend in use stays.
bool RenderSystem::UseGl(std::shared_ptr<GraphicsContext> context) {
    if (!context) return false;
    auto gl = GlBackend::Create(std::move(context));
    if (!gl) return false;
    SetBackend(std::move(gl));
    return true;
}

bool RenderSystem::UseOffscreenGl(int width, int height) {
    auto context = CreateOffscreenContext();
    if (!context) return false;
    if (!UseGl(std::move(context))) return false;
    Draw2D::SetScreenSize({static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height))});
    return true;
}

namespace {

// Renderers that list their own slot: constant-time add and remove, order not kept.
void Push(std::vector<Renderer*>& list, Renderer* r, size_t& slot) {
    // The size before the push is the index the renderer is about to get.
    slot = list.size();
    list.push_back(r);
}

} // namespace

void RenderSystem::Add(Renderer* r) {
    if (r->system_ == this) return;
    r->system_ = this;
    r->slot_ = renderers_.size();
    renderers_.push_back(r);
    Push(loose_, r, r->listSlot_);
    r->stillVersion_ = r->transform().version();
    r->stillFrames_ = 0;
}

// Takes the renderer out of its list and, if filed, out of the grid, but leaves its transform's
// watch to the caller. The list is picked first because grid_.Remove resets gridCell_, which tells
// the two lists apart.
void RenderSystem::Detach(Renderer& r) {
    std::vector<Renderer*>& list = r.gridCell_ >= 0 ? filed_ : loose_;
    if (r.gridCell_ >= 0) grid_.Remove(r);
    size_t i = r.listSlot_;
    if (i < list.size() && list[i] == &r) {
        // The last renderer fills the gap and learns its new slot. When r is itself the last, this
        // writes its own slot, which is why SIZE_MAX is set afterwards.
        list[i] = list.back();
        list[i]->listSlot_ = i;
        list.pop_back();
    }
    r.listSlot_ = SIZE_MAX;
}

void RenderSystem::Remove(Renderer* r) {
    if (r->system_ != this) return;
    // Read before Detach, which clears gridCell_. Rewatch comes after it, so this renderer no
    // longer counts as filed.
    bool wasFiled = r->gridCell_ >= 0;
    Detach(*r);
    if (wasFiled) Rewatch(r->transform());
    size_t i = r->slot_;
    if (i < renderers_.size() && renderers_[i] == r) {
        renderers_[i] = renderers_.back();
        renderers_[i]->slot_ = i;
        renderers_.pop_back();
    }
    r->system_ = nullptr;
}

namespace {
// Adds `item` unless `list` is full, which is an error naming the object left out.
template <class T>
void AddUpTo(std::vector<T*>& list, T* item, size_t most, const char* kind, const char* consequence) {
    if (list.size() >= most) {
        Log::Error("render: more than ", most, " ", kind, " are enabled; the one on '",
                   item->gameObject().Path(), "' ", consequence);
        return;
    }
    list.push_back(item);
}
} // namespace

void RenderSystem::Add(Camera* c) { AddUpTo(cameras_, c, kMaxEnabledCameras, "cameras", "does not draw"); }
void RenderSystem::Add(Light* l) { AddUpTo(lights_, l, kMaxEnabledLights, "lights", "lights nothing"); }
// Sends a filed renderer back to the loose list with its still count at zero, so it has to stand
// still again before it is filed. Does nothing for one that is already loose.
void RenderSystem::Unfile(Renderer& r) {
    if (r.system_ != this || r.gridCell_ < 0) return;
    Detach(r);
    Rewatch(r.transform());
    Push(loose_, &r, r.listSlot_);
    r.stillVersion_ = r.transform().version();
    r.stillFrames_ = 0;
}

// The watch stays while another renderer of the object is still filed.
void RenderSystem::Rewatch(Transform& t) {
    bool filed = false;
    for (const auto& c : t.gameObject().components())
        if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->system_ == this && r->gridCell_ >= 0)
            filed = true;
    if (filed)
        t.Watch(this);
    else if (t.watcher() == this)
        t.Watch(nullptr);
}

// The grid's copies hold the old pose, so every filed renderer on the object becomes loose at once
// and the next view asks it directly.
void RenderSystem::TransformMoved(Transform& moved) {
    for (const auto& c : moved.gameObject().components())
        if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->system_ == this && r->gridCell_ >= 0) {
            Detach(*r);
            Push(loose_, r, r->listSlot_);
            r->stillVersion_ = moved.version();
            r->stillFrames_ = 0;
        }
}

void RenderSystem::SetSpatialCulling(bool on) {
    spatialCulling_ = on;
    if (on) return;
    // Unfile takes the renderer out of filed_, so the list shrinks each time round until it is
    // empty.
    while (!filed_.empty())
        Unfile(*filed_.back());
}

void RenderSystem::FileStillRenderers() {
    if (!spatialCulling_) return;
    grid_.Settle();
    // How many frames a renderer stands still before it is filed, and how long one that cannot be
    // waits before it is asked again.
    constexpr int kStillFrames = 10, kRetryFrames = 600;
    for (size_t i = 0; i < loose_.size();) {
        Renderer& r = *loose_[i];
        uint64_t version = r.transform().version();
        if (version != r.stillVersion_) {
            r.stillVersion_ = version;
            r.stillFrames_ = 0;
        } else if (++r.stillFrames_ >= kStillFrames) {
            if (r.StillDraws(stillScratch_) && !stillScratch_.empty()) {
                // Detach must run before Insert: once Insert sets gridCell_, Detach would look in
                // filed_ and take the new draws out of the grid again.
                Detach(r);
                grid_.Insert(r, r.gameObject().layer(), stillScratch_);
                Push(filed_, &r, r.listSlot_);
                r.transform().Watch(this);
                continue; // another renderer took slot i
            }
            // Counting up from -600, a renderer that stays put reaches 10 and is asked again 610
            // frames later. A move resets the count to 0, so it is then asked after 10 still
            // frames.
            r.stillFrames_ = -kRetryFrames;
        }
        ++i;
    }
    // What a filed renderer draws can change without a move (a mesh swapped, a layer changed):
    // a few of them are checked every frame.
    constexpr size_t kChecksPerFrame = 32;
    // verifyAt_ carries on from the last frame: with 320 filed and all matching, each is checked
    // once in 10 frames. After Unfile it stays put, because the last filed renderer has moved into
    // that slot.
    for (size_t n = 0; n < kChecksPerFrame && !filed_.empty(); ++n) {
        verifyAt_ = verifyAt_ < filed_.size() ? verifyAt_ : 0;
        Renderer& r = *filed_[verifyAt_];
        if (r.StillDraws(stillScratch_) && grid_.Matches(r, r.gameObject().layer(), stillScratch_))
            ++verifyAt_;
        else
            Unfile(r);
    }
}

std::vector<Camera*> RenderSystem::cameras() const {
    std::vector<Camera*> out = cameras_;
    // Lower depth draws first; cameras of equal depth keep their order in the list.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

// The view is reused from earlier frames, so each field must be set or cleared here or last
// frame's value stays.
void RenderSystem::BuildView(Camera& camera, RenderView& v) {
    const Transform& t = camera.transform();
    v.camera = &camera;
    v.position = t.position();
    Quaternion q = t.rotation();
    v.right = q * Vector3::Right();
    v.up = q * Vector3::Up();
    v.forward = q * Vector3::Forward();
    v.view = camera.worldToCameraMatrix();
    v.projection = camera.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.pixelRect = camera.pixelRect();
    v.clear = camera.clearFlags;
    v.background = camera.backgroundColor;
    if (const RenderSettings* s = settings()) {
        v.sky = {s->skyTopColor, s->skyHorizonColor, s->skyBottomColor};
        // Keeps the end beyond the start: a start of 50 with an end of 20 gives an end of 50.001.
        v.fog = {s->fog, s->fogColor, s->fogStartDistance,
                 std::max(s->fogEndDistance, s->fogStartDistance + 1e-3f)};
        v.ambient = s->ambientLight;
        v.exposure = std::max(0.0f, s->exposure);
        v.shadowDistance = std::max(1.0f, s->shadowDistance);
    } else {
        v.sky = {};
        v.fog = {};
        v.ambient = RenderSettings().ambientLight;
        v.exposure = 1;
        v.shadowDistance = RenderSettings().shadowDistance;
    }

    // Directional lights first, then the point and spot lights that reach nearest the camera.
    v.lights.clear();
    std::vector<std::pair<float, const Light*>> local;
    for (const Light* l : lights_) {
        // Lights reach every camera: a weapon camera that sees only the weapon's layer still lights
        // it with the world's sun.
        if (l->intensity <= 0) continue;
        if (l->type == LightType::Directional)
            v.lights.push_back(l->Data());
        else
            local.push_back({Vector3::Distance(l->transform().position(), v.position) - l->range, l});
    }
    std::stable_sort(local.begin(), local.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [score, l] : local)
        v.lights.push_back(l->Data());
    // Cuts from the end, so the farthest local lights go first: with two directional and nine
    // local lights, the six best local ones stay.
    if (v.lights.size() > RenderView::kMaxLights) v.lights.resize(RenderView::kMaxLights);

    v.instances.clear();
    v.dynamicVertices.clear();
    v.dynamicIndices.clear();
    v.opaque.clear();
    v.decals.clear();
    v.transparent.clear();
    v.lines.clear();
    collector_.Begin(v);
    // Filed renderers are not in loose_, so nothing is added twice. The grid's share of the count
    // is draws tested, while the loop below counts renderers.
    frame_.stats.renderersConsidered += grid_.Collect(collector_, camera.cullingMask);
    for (Renderer* r : loose_) {
        ++frame_.stats.renderersConsidered;
        if (!camera.cullingMask.Contains(r->gameObject().layer())) continue;
        r->Collect(collector_);
    }
    collector_.Finish(frame_.stats);
}

void RenderSystem::BuildFrame() {
    Vector2 screen = Draw2D::ScreenSize();
    frame_.width = std::max(1, static_cast<int>(std::lround(screen.x)));
    frame_.height = std::max(1, static_cast<int>(std::lround(screen.y)));
    frame_.stats = {};
    frame_.shadows = shadowQuality_;
    // Runs once, before any view is built, because it moves renderers between the lists that
    // BuildView walks.
    FileStillRenderers();
    auto cams = cameras();
    std::erase_if(cams,
                  [](const Camera* c) { return c->pixelRect().width < 1 || c->pixelRect().height < 1; });
    // Views that remain keep their vectors' storage from the last frame.
    frame_.views.resize(cams.size());
    for (size_t i = 0; i < cams.size(); ++i)
        BuildView(*cams[i], frame_.views[i]);
    frame_.stats.views = static_cast<int>(cams.size());
    AddDebugLines();
}

void RenderSystem::AddDebugLines() {
    if (frame_.views.empty() || !debugDraw_.active()) return;
    debugSegments_.clear();
    debugDraw_.Gather(debugSegments_);
    // The main camera's view: a weapon or UI camera drawn over it would only hide the lines again.
    const Camera* main = Camera::main();
    // The first view is used when the main camera has none, for instance because its rectangle is
    // under a pixel.
    RenderView* target = &frame_.views.front();
    for (RenderView& v : frame_.views)
        if (v.camera == main) target = &v;
    target->lines.reserve(debugSegments_.size() * 2);
    for (const DebugSegment& s : debugSegments_) {
        target->lines.push_back({s.from, {0, 0}, s.color});
        target->lines.push_back({s.to, {1, 0}, s.color});
    }
    frame_.stats.debugLines = static_cast<int>(debugSegments_.size());
}

void RenderSystem::Render() {
    BuildFrame();
    backend_->DrawFrame(frame_);
    // Comes after the draw, so a merged mesh the backend took in during it can let go of its CPU
    // copy now.
    PassMeshesToBackend();
    viewsDrawn_ = true;
}

void RenderSystem::PassMeshesToBackend() {
    for (uint64_t id : grid_.TakeDropped())
        backend_->ForgetMesh(id);
    grid_.ReleaseUploaded([this](const Mesh& m) { return backend_->HoldsMesh(m); });
}

void RenderSystem::EndFrame() {
    // Without a Render since the last call there is nothing to finish, so a second call does not
    // present again.
    if (!viewsDrawn_) return;
    viewsDrawn_ = false;
    auto batches = Draw2D::Collect();
    for (const auto& b : batches)
        frame_.stats.quads2D += static_cast<int>(b.quads.size());
    backend_->DrawOverlay(batches, frame_.width, frame_.height);
    backend_->Present();
}

void RenderSystem::RenderNow() {
    Render();
    EndFrame();
}

std::shared_ptr<Texture> RenderSystem::ReadPixels() { return backend_->ReadPixels(); }

bool RenderSystem::CaptureScreenshot(const std::string& path) {
    auto image = backend_->ReadPixels();
    if (!image) {
        Log::Error("screenshot ", path, ": the ", backend_->name(),
                   " backend keeps no pixels (no GL context)");
        return false;
    }
    if (!image->SavePng(path)) return false;
    Log::Info("screenshot written to ", path, " (", image->width(), "x", image->height(), ")");
    return true;
}

} // namespace engine
