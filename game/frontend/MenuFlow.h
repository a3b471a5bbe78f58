#pragma once

namespace game {

class SceneController;

// The scene controller the menus move through and carry their choices in. It comes from the
// start-up scene (every menu scene holds a copy, so a menu started on its own has one too); when
// there is none the caller's action is logged and skipped.
SceneController* MenuFlow(const char* caller);

} // namespace game
