#pragma once

#include <string_view>

namespace engine {
class GameObject;
}

namespace game {

// Shows `text` in the first text element on `object` or its children. Returns false when there is
// none to show it in, which is the case until the interface text element is built in.
bool SetUiText(engine::GameObject* object, std::string_view text);

} // namespace game
