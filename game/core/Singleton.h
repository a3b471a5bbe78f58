#pragma once

#include "engine/core/Engine.h"

namespace game {

// The rule the scene-wide managers share for their static `instance`:
// - with no live instance, `self` becomes it;
// - when another one lives, `shouldUsePreviousObject` keeps it and destroys `self`'s object, otherwise
//   the old one's object goes and `self` takes over;
// - unless `shouldDestroyOnLoad`, `self`'s object survives scene loads (also when it was just
//   scheduled for destruction: the destroy still happens at the end of the frame).
template <class T>
void MakeSingleton(T& self, engine::Ref<T>& instance, bool shouldUsePreviousObject,
                   bool shouldDestroyOnLoad) {
    T* current = instance.get();
    if (!current) {
        instance = &self;
    } else if (current != &self) {
        if (shouldUsePreviousObject) {
            engine::Destroy(&self.gameObject());
        } else {
            engine::Destroy(&current->gameObject());
            instance = &self;
        }
    }
    if (!shouldDestroyOnLoad) engine::DontDestroyOnLoad(&self.gameObject());
}

} // namespace game
