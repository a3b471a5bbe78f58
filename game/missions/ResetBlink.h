#pragma once

#include "engine/core/Component.h"

namespace game {

// On the blink panel, the short flash that marks the end of a task: its animation ends by hiding the
// panel, and hiding it (that way or with its canvas) moves the level on to the next task. It then
// stays hidden until asked for again.
class ResetBlink : public engine::Behaviour {
    CONVOY_COMPONENT(ResetBlink, engine::Behaviour)
public:
    // Shows the panel; while it is already showing nothing changes, so one flash advances once.
    void EnableBlinkPanel();

    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ResetBlink>& t);
};

} // namespace game
