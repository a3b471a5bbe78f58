/*
 * Gives the animation tests a component to animate, a probe that sets IK goals and a clip builder.
 * Registration and reflection make the members of Glow reachable by name, which is how tracks and
 * events find them.
 */
#include "AnimTestSupport.h"

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/Animator.h"
#include "engine/serialize/Fields.h"

namespace animtest {

CONVOY_REGISTER(Glow)
CONVOY_REGISTER(IkProbe)

void Glow::Reflect(engine::TypeBuilder<Glow>& t) {
    t.Field("intensity", &Glow::intensity);
    t.Field("lit", &Glow::lit);
    t.Operation("Flash", &Glow::Flash);
}

namespace {
[[maybe_unused]] const bool registered = [] {
    // brightness has no Field entry, so tracks reach it through this getter and setter, registered
    // during static initialisation before a test runs.
    engine::AnimatedProperties::Register<Glow>(
        "brightness", [](const Glow& g) { return g.brightness(); },
        [](Glow& g, float v) { g.SetBrightness(v); });
    return true;
}();
} // namespace

void IkProbe::OnAnimatorIK(int layer) {
    layers.push_back(layer);
    auto* animator = GetComponent<engine::Animator>();
    animator->SetIKPosition(engine::AvatarIKGoal::LeftHand, {1, 2, 3});
    animator->SetIKPositionWeight(engine::AvatarIKGoal::LeftHand, 0.75f);
    animator->SetLookAtPosition({0, 1, 5});
    // 2 is out of range, which lets a test see the weight clamped to 1.
    animator->SetLookAtWeight(2.0f);
}

std::shared_ptr<engine::AnimationClip> SlideClip(std::string name, float length, float to) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = std::move(name);
    auto& t = clip->AddTrack(engine::AnimationTrack::Kind::Position);
    t.curves[0].AddKey(0, 0);
    // With the default arguments x is 10 times the time in seconds.
    t.curves[0].AddKey(length, to);
    clip->RecalculateLength();
    return clip;
}

} // namespace animtest
