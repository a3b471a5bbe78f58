/*
 * Looks for the text element through the object, treating a null object like one that has no text,
 * and hands the element its own copy of the characters.
 */
#include "game/core/UiText.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

bool SetUiText(engine::GameObject* object, std::string_view text) {
    engine::Text* element = object ? object->GetComponentInChildren<engine::Text>(true) : nullptr;
    if (!element) return false;
    element->SetText(std::string(text));
    return true;
}

} // namespace game
