#pragma once

#include <string_view>

namespace engine {
class GameObject;
}

namespace game {

// Shows `text` in the first text element on `object` or its children (also while hidden, so a
// screen shows the right text when it opens). Returns false when there is none.
bool SetUiText(engine::GameObject* object, std::string_view text);

} // namespace game
