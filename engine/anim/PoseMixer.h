#pragma once

// Shared by the clip player and the animator: what each track of a clip drives on one object
// hierarchy, and the weighted mix of every clip sampled in a frame.

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"

#include <map>
#include <tuple>
#include <vector>

namespace engine {

// The targets of a clip's tracks under one root, found once. A track whose target is missing is
// reported once and then left out.
class ClipBinding {
public:
    void Bind(const AnimationClip& clip, GameObject& root);
    bool BoundTo(const AnimationClip& clip, const GameObject& root) const {
        return clip_ == &clip && root_ == &root;
    }

    struct Target {
        Ref<GameObject> object;
        Ref<Component> component;
        const AnimatedProperty* property = nullptr;
    };
    const std::vector<Target>& targets() const { return targets_; }

private:
    const AnimationClip* clip_ = nullptr;
    const GameObject* root_ = nullptr;
    std::vector<Target> targets_;
};

// Collects weighted samples of clips, then writes the blend. Layers: a higher layer takes its share
// of the weight first (up to 1), lower layers share what is left; within a layer weights adding up
// to more than 1 are scaled down. Weight nobody takes keeps the value the property had.
class PoseMixer {
public:
    void Clear() {
        channels_.clear();
        index_.clear();
    }
    // Samples `clip` at `time` (already wrapped into the clip) with `weight` on `layer`.
    void Add(const AnimationClip& clip, const ClipBinding& binding, float time, float weight, int layer);
    // Writes transforms and properties, then active flags (which may run hooks and switch the object
    // itself off).
    void Apply();

private:
    struct Sample {
        int layer;
        float weight;
        float v[4];
    };
    struct Channel {
        AnimationTrack::Kind kind;
        Ref<GameObject> object;
        Ref<Component> component;
        const AnimatedProperty* property = nullptr;
        std::vector<Sample> samples;
    };
    std::vector<Channel> channels_;
    std::map<std::tuple<uint32_t, uint32_t, int, const void*>, size_t> index_;
};

} // namespace engine
