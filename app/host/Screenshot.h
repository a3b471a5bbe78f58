#pragma once

namespace app {

class Session;

// Takes the picture that --screenshot FILE asks for: of frame --at-frame, or of the last frame when
// the run ends. Does nothing without --screenshot.
class ScreenshotTaker {
public:
    explicit ScreenshotTaker(Session& session) : session_(session) {}
    bool wanted() const;
    // Without a window: draw with an offscreen GL context so that there is a picture to take.
    void UseOffscreenGl();
    // After each frame.
    void AfterFrame();
    // When the run ends; false when a picture was asked for and could not be written.
    bool Finish();

private:
    Session& session_;
    bool taken_ = false;
    bool failed_ = false;
};

} // namespace app
