/*
 * Resolves a clip's tracks to objects and properties, then mixes samples of many clips into one
 * value per target. Bind fills a target list parallel to the clip's tracks, Add evaluates the
 * curves into channels, and Apply weighs each channel by layer, writes the result and empties the
 * mixer. Samples therefore count for one Apply only and must be added again for the next.
 */
#include "engine/anim/PoseMixer.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

void ClipBinding::Bind(const AnimationClip& clip, GameObject& root) {
    clip_ = &clip;
    root_ = &root;
    targets_.clear();
    targets_.reserve(clip.tracks.size());
    for (const AnimationTrack& t : clip.tracks) {
        Target target;
        Transform* tr = t.path.empty() ? &root.transform() : root.transform().Find(t.path);
        if (!tr) {
            Log::Warning("clip '", clip.name, "' on '", root.Path(), "': no child '", t.path, "'");
            // An empty target is stored rather than skipped, because Add pairs targets and tracks
            // by index.
            targets_.push_back(target);
            continue;
        }
        target.object = &tr->gameObject();
        if (t.kind == AnimationTrack::Kind::Float) {
            const TypeInfo* type = TypeRegistry::Get().Find(t.component);
            Component* c = type ? tr->gameObject().GetComponent(*type) : nullptr;
            const AnimatedProperty* p = c ? AnimatedProperties::Find(c->GetType(), t.property) : nullptr;
            if (!c)
                Log::Warning("clip '", clip.name, "': '", tr->gameObject().Path(), "' has no ", t.component);
            else if (!p)
                Log::Warning("clip '", clip.name, "': ", t.component, " has no animatable property '",
                             t.property, "'");
            if (c && p) {
                target.component = c;
                target.property = p;
            } else {
                // Without an object Add passes over the track, just as it does for a missing
                // child.
                target.object.reset();
            }
        }
        targets_.push_back(target);
    }
}

void PoseMixer::Add(const AnimationClip& clip, const ClipBinding& binding, float time, float weight,
                    int layer) {
    if (weight <= 0.0f) return;
    const auto& targets = binding.targets();
    for (size_t i = 0; i < clip.tracks.size() && i < targets.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        const ClipBinding::Target& target = targets[i];
        GameObject* o = target.object.get();
        if (!o) continue;
        if (track.kind == AnimationTrack::Kind::Float && !target.component) continue;
        // Clips that drive the same thing meet in one channel. The kind separates position from
        // rotation on one object, and the property pointer separates float properties; it stays
        // null for the other kinds.
        auto key = std::make_tuple(o->GetInstanceId().index, o->GetInstanceId().generation,
                                   static_cast<int>(track.kind), static_cast<const void*>(target.property));
        auto [it, inserted] = index_.try_emplace(key, channels_.size());
        if (inserted) channels_.push_back({track.kind, target.object, target.component, target.property, {}});
        Sample s{layer, weight, {0, 0, 0, 0}};
        // At most three curves are read (x, y, z); a track with fewer leaves the remaining values
        // at 0.
        for (size_t c = 0; c < track.curves.size() && c < 3; ++c)
            s.v[c] = track.curves[c].Evaluate(time);
        channels_[it->second].samples.push_back(s);
    }
}

void PoseMixer::Apply() {
    struct Activation {
        Ref<GameObject> object;
        bool active;
    };
    std::vector<Activation> activations;
    std::vector<float> effective;
    for (Channel& ch : channels_) {
        auto& s = ch.samples;
        // Higher layers come first so that they claim weight first. The stable sort keeps samples
        // of one layer in the order they were added, which settles the rotation's reference and
        // ties between active flags.
        std::stable_sort(s.begin(), s.end(),
                         [](const Sample& a, const Sample& b) { return a.layer > b.layer; });
        effective.assign(s.size(), 0.0f);
        float remaining = 1.0f;
        for (size_t i = 0; i < s.size();) {
            size_t end = i;
            float total = 0.0f;
            while (end < s.size() && s[end].layer == s[i].layer)
                total += s[end++].weight;
            // Example: layer 1 has weight 0.25, layer 0 has 0.5 and 1.5. Layer 1 gets 0.25 and
            // leaves 0.75; layer 0 totals 2, so its scale is 0.5 and its samples get 0.1875 and
            // 0.5625. The shares add up to 1 and nothing remains.
            float scale = total > 1.0f ? 1.0f / total : 1.0f;
            for (size_t k = i; k < end; ++k)
                effective[k] = s[k].weight * scale * remaining;
            remaining *= 1.0f - std::min(total, 1.0f);
            i = end;
        }
        GameObject* o = ch.object.get();
        // The object may have been destroyed since Add, so the reference is looked up again.
        if (!o) continue;
        Transform& t = o->transform();
        switch (ch.kind) {
        case AnimationTrack::Kind::Position:
        case AnimationTrack::Kind::Scale: {
            Vector3 current = ch.kind == AnimationTrack::Kind::Position ? t.localPosition() : t.localScale();
            // Unclaimed weight goes to the current value: x at 0 with one sample of 4 at weight
            // 0.25 becomes 1.
            Vector3 v = current * remaining;
            for (size_t k = 0; k < s.size(); ++k)
                v += Vector3(s[k].v[0], s[k].v[1], s[k].v[2]) * effective[k];
            if (ch.kind == AnimationTrack::Kind::Position)
                t.SetLocalPosition(v);
            else
                t.SetLocalScale(v);
            break;
        }
        case AnimationTrack::Kind::Rotation: {
            // Weighted sum of unit quaternions on one hemisphere, normalised: close to a slerp for
            // the small spreads a blend has.
            Quaternion current = t.localRotation();
            Quaternion acc{current.x * remaining, current.y * remaining, current.z * remaining,
                           current.w * remaining};
            Quaternion first = s.empty() ? current : Quaternion::Euler(s[0].v[0], s[0].v[1], s[0].v[2]);
            // q and -q are the same rotation but would cancel in a sum, so every term is flipped
            // to the side of the first sample.
            if (Quaternion::Dot(current, first) < 0.0f) acc = {-acc.x, -acc.y, -acc.z, -acc.w};
            for (size_t k = 0; k < s.size(); ++k) {
                Quaternion q = Quaternion::Euler(s[k].v[0], s[k].v[1], s[k].v[2]);
                float w = effective[k] * (Quaternion::Dot(q, first) < 0.0f ? -1.0f : 1.0f);
                acc = {acc.x + q.x * w, acc.y + q.y * w, acc.z + q.z * w, acc.w + q.w * w};
            }
            t.SetLocalRotation(acc.Normalized());
            break;
        }
        case AnimationTrack::Kind::Float: {
            Component* c = ch.component.get();
            if (!c || !ch.property) break;
            float v = remaining > 0.0f ? ch.property->get(*c) * remaining : 0.0f;
            for (size_t k = 0; k < s.size(); ++k)
                v += s[k].v[0] * effective[k];
            ch.property->set(*c, v);
            break;
        }
        case AnimationTrack::Kind::Active: {
            // Not blended: the sample with the most weight decides.
            size_t best = 0;
            for (size_t k = 1; k < s.size(); ++k)
                if (effective[k] > effective[best]) best = k;
            // The comparison above is strict, so on a tie the earlier sample wins, the one on the
            // higher layer or added first. The change is only queued here, so that no hook runs
            // while channels_ is being walked.
            if (!s.empty() && effective[best] > 0.0f) activations.push_back({ch.object, s[best].v[0] > 0.5f});
            break;
        }
        }
    }
    // Emptied before the hooks run, so samples a hook adds are kept for the next Apply. The queue
    // holds its own references, and each is checked again because an earlier hook may have
    // destroyed the object.
    Clear();
    for (const Activation& a : activations)
        if (GameObject* o = a.object.get(); o && o->activeSelf() != a.active) o->SetActive(a.active);
}

} // namespace engine
