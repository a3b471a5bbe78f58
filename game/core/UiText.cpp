#include "game/core/UiText.h"

namespace game {

bool SetUiText(engine::GameObject* /*object*/, std::string_view /*text*/) { return false; }

} // namespace game
