/*
 * Captures at most one picture per run. The loop calls UseOffscreenGl before its first frame when
 * there is no window, AfterFrame behind the frames, and Finish once at the end. taken_ keeps
 * Finish from repeating a picture that AfterFrame took, and failed_ carries the result over to it.
 */
#include "app/host/Screenshot.h"

#include "app/host/Host.h"
#include "engine/core/Log.h"
#include "engine/render/Draw2D.h"
#include "engine/render/RenderSystem.h"

namespace app {

bool ScreenshotTaker::wanted() const { return !session_.options().screenshotFile.empty(); }

void ScreenshotTaker::UseOffscreenGl() {
    if (!wanted()) return;
    engine::Vector2 size = engine::Draw2D::ScreenSize();
    // A failure here is only logged and the run goes on.
    if (!engine::RenderSystem::Get().UseOffscreenGl(static_cast<int>(size.x), static_cast<int>(size.y)))
        engine::Log::Error("screenshot: no offscreen OpenGL here, so no picture can be taken");
}

void ScreenshotTaker::AfterFrame() {
    if (!wanted() || taken_) return;
    long long at = session_.options().screenshotFrame;
    // A negative number means that no frame was chosen, which leaves the picture to Finish.
    if (at < 0 || static_cast<long long>(session_.engine().clock().frameCount) != at) return;
    // Set before the result is known, so a failed capture is not tried again.
    taken_ = true;
    failed_ = !engine::RenderSystem::Get().CaptureScreenshot(session_.options().screenshotFile);
}

bool ScreenshotTaker::Finish() {
    if (!wanted()) return true;
    if (!taken_) {
        // --at-frame past the end of the run (or none given): the last frame it drew.
        if (session_.options().screenshotFrame >= 0)
            engine::Log::Warning("screenshot: the run ended before frame ",
                                 session_.options().screenshotFrame, "; taking the last frame");
        taken_ = true;
        failed_ = !engine::RenderSystem::Get().CaptureScreenshot(session_.options().screenshotFile);
    }
    return !failed_;
}

} // namespace app
