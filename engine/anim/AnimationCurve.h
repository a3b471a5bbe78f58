#pragma once

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
};

// Linear: straight lines between keys. Step: each key's value holds until the next key.
enum class Interpolation { Linear, Step };

// A value over time given by keys. Before the first key it reads the first value, after the last the
// last value; no keys read 0.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys, Interpolation interpolation = Interpolation::Linear);

    float Evaluate(float time) const;
    void AddKey(float time, float value); // keeps the keys in time order
    const std::vector<Keyframe>& keys() const { return keys_; }
    float Duration() const { return keys_.empty() ? 0.0f : keys_.back().time; }
    Interpolation interpolation = Interpolation::Linear;

private:
    std::vector<Keyframe> keys_;
};

} // namespace engine
