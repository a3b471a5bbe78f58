#pragma once

// Components and clips the animation tests share.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Engine.h"

#include <memory>
#include <vector>

namespace animtest {

// A component with a float field, a field that needs code to apply, and a flag.
class Glow : public engine::Behaviour {
    CONVOY_COMPONENT(Glow, engine::Behaviour)
public:
    float intensity = 0;
    bool lit = false;
    float brightness() const { return brightness_; }
    void SetBrightness(float v) {
        brightness_ = v;
        ++writes;
    }
    int writes = 0;
    int events = 0;
    float lastArg = 0;
    void Flash(float v) {
        ++events;
        lastArg = v;
    }
    static void Reflect(engine::TypeBuilder<Glow>& t);

private:
    float brightness_ = 0;
};

// Records the IK passes it receives and sets goals in them.
class IkProbe : public engine::Behaviour {
    CONVOY_COMPONENT(IkProbe, engine::Behaviour)
public:
    std::vector<int> layers;
    void OnAnimatorIK(int layer) override;
};

// x of the position goes 0 -> 10 over `length` seconds.
std::shared_ptr<engine::AnimationClip> SlideClip(std::string name, float length = 1.0f, float to = 10.0f);

} // namespace animtest
