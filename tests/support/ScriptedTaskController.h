#pragma once

#include "engine/core/Component.h"

namespace test {

// A task whose goal is met by a call (a test script) or after a time, in place of a real goal: test
// content drives the level flow with it. It lives with the tests and never ships.
class ScriptedTaskController : public engine::Behaviour {
    CONVOY_COMPONENT(ScriptedTaskController, engine::Behaviour)
public:
    // Scaled seconds after activation at which the task finishes by itself; 0: only by Finish.
    float finishAfter = 0.0f;

    // Ends the task through the sequencer, once per activation.
    void Finish();

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<ScriptedTaskController>& t);

private:
    engine::Sequence FinishLater();
    bool finished_ = false;
};

} // namespace test
