#pragma once

#include "engine/core/Object.h"
#include "engine/core/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;
class TypeInfo;

// One persistent listener of a UI event, authored in content: an operation of a component on a target
// object, with one static argument. Authored as
//     {"target": {"ref": "menu"}, "component": "LevelMenu", "operation": "HighlightLevel", "arg": 3}
// "arg" is optional: true/false, a whole number, a number, a string, or {"ref": "id"} (with
// "component" to pass a component instead of the object). Without "arg", an event that carries a value
// (a slider's float, a toggle's bool) passes its own. "component": "GameObject" reaches the object's
// own SetActive(bool).
struct EventBinding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    Value arg;
    bool hasArg = false;

    static EventBinding Make(GameObject* target, std::string component, std::string operation);
    static EventBinding Make(GameObject* target, std::string component, std::string operation, Value arg);

    // Runs the operation. `carried` is the event's own value. Problems are logged with `where` (the
    // event's owner and name) and return false.
    bool Call(const Value& carried, std::string_view where) const;
};

} // namespace engine
