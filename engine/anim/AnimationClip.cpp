/*
 * Turns clip JSON into tracks and events, builds the same structures from code, and reads or
 * writes clip-valued fields. A field value goes through the codec to a content load or straight to
 * FromJson, which hands list entries to the track and event readers. Those drop an entry whose
 * essential parts are bad and append the rest to the clip, reporting problems through the
 * ReadContext. Events stay in time order; code that edits the list directly has to keep that
 * order, because AddEvent searches by it.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/anim/JsonAssetFile.h"
#include "engine/core/Type.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace {

// Compares the number with the listed modes instead of casting it, so 4 gives PingPong while 3,
// which matches no mode, gives nullopt. Names must match exactly, case included.
std::optional<WrapMode> WrapFromJson(const Json& j) {
    if (j.is_number_integer()) {
        int v = j.get<int>();
        for (WrapMode m :
             {WrapMode::Default, WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever})
            if (static_cast<int>(m) == v) return m;
        return std::nullopt;
    }
    if (!j.is_string()) return std::nullopt;
    const std::string s = j.get<std::string>();
    if (s == "Default") return WrapMode::Default;
    if (s == "Once") return WrapMode::Once;
    if (s == "Loop") return WrapMode::Loop;
    if (s == "PingPong") return WrapMode::PingPong;
    if (s == "ClampForever") return WrapMode::ClampForever;
    return std::nullopt;
}

// One key's value: a number, true/false, or a list of `count` numbers.
bool ReadKeyValue(const Json& v, size_t count, float* out, ReadContext& ctx) {
    if (count == 1) {
        // True and false become 1 and 0, so an active flag is stored in the same float curve as a
        // number. Float tracks take this path too and accept either form.
        if (v.is_boolean()) {
            out[0] = v.get<bool>() ? 1.0f : 0.0f;
            return true;
        }
        if (v.is_number()) {
            out[0] = v.get<float>();
            return true;
        }
        ctx.Error("expected a number, got " + Describe(v));
        return false;
    }
    size_t n = 0;
    return ReadFloats(v, out, count, count, ctx, n);
}

// A return before the final push_back drops the whole track, while a bad key further down costs
// just that key.
void ReadTrack(const Json& t, AnimationClip& clip, ReadContext& ctx) {
    if (!t.is_object()) {
        ctx.Error("expected a track object, got " + Describe(t));
        return;
    }
    AnimationTrack track;
    if (t.contains("path")) {
        FieldScope f(ctx, "path");
        FieldCodec<std::string>::Read(t["path"], track.path, ctx);
    }
    std::string property;
    if (!t.contains("property") || !t["property"].is_string()) {
        ctx.Error("a track needs a \"property\"");
        return;
    }
    property = t["property"].get<std::string>();
    // Tested before the built-in property names, so a component property that happens to be called
    // "position" still makes a Float track. The type name must be registered; the property name is
    // stored without being looked up.
    if (t.contains("component")) {
        FieldScope f(ctx, "component");
        if (!FieldCodec<std::string>::Read(t["component"], track.component, ctx)) return;
        if (!TypeRegistry::Get().Find(track.component)) {
            ctx.Error("unknown component type '" + track.component + "'");
            return;
        }
        track.kind = AnimationTrack::Kind::Float;
        track.property = property;
    } else if (property == "position") {
        track.kind = AnimationTrack::Kind::Position;
    } else if (property == "rotation") {
        track.kind = AnimationTrack::Kind::Rotation;
    } else if (property == "scale") {
        track.kind = AnimationTrack::Kind::Scale;
    } else if (property == "active") {
        track.kind = AnimationTrack::Kind::Active;
    } else {
        ctx.Error("unknown property '" + property +
                  "' (position, rotation, scale, active, or a component's property with \"component\")");
        return;
    }
    // A bad interpolation value is reported, but the track is kept and stays linear.
    Interpolation interp = Interpolation::Linear;
    if (t.contains("interpolation")) {
        const Json& i = t["interpolation"];
        if (i == "step")
            interp = Interpolation::Step;
        else if (i != "linear")
            ctx.Error("interpolation must be \"linear\" or \"step\", got " + Describe(i));
    }
    // Comes after the field is read so that it overrides "linear": an on/off flag has nothing
    // between its two values.
    if (track.kind == AnimationTrack::Kind::Active) interp = Interpolation::Step;
    const size_t count =
        track.kind == AnimationTrack::Kind::Float || track.kind == AnimationTrack::Kind::Active ? 1 : 3;
    // One empty curve per number in a key. The key loop indexes the curves with the same count it
    // passes to ReadKeyValue, so the two must stay equal.
    track.curves.assign(count, AnimationCurve({}, interp));
    FieldScope keysScope(ctx, "keys");
    if (!t.contains("keys") || !t["keys"].is_array()) {
        ctx.Error("a track needs a list of keys");
        return;
    }
    const Json& keys = t["keys"];
    for (size_t k = 0; k < keys.size(); ++k) {
        FieldScope ks(ctx, "[" + std::to_string(k) + "]");
        const Json& key = keys[k];
        // Both pointers are set together, so the test of time below covers value as well. A list
        // of three entries, or an object without "value", leaves both null and is reported.
        const Json* time = nullptr;
        const Json* value = nullptr;
        if (key.is_array() && key.size() == 2) {
            time = &key[0];
            value = &key[1];
        } else if (key.is_object() && key.contains("time") && key.contains("value")) {
            time = &key["time"];
            value = &key["value"];
        }
        if (!time || !time->is_number()) {
            ctx.Error("a key is [time, value] or {\"time\": t, \"value\": v}, got " + Describe(key));
            continue;
        }
        float v[3] = {0, 0, 0};
        // Nothing is added until the whole value has been read, so the curves of one track have
        // keys at the same times. The key [1, [0, 90, 0]] adds 0, 90 and 0 at time 1 to the three
        // curves.
        if (!ReadKeyValue(*value, count, v, ctx)) continue;
        for (size_t c = 0; c < count; ++c)
            track.curves[c].AddKey(time->get<float>(), v[c]);
    }
    clip.tracks.push_back(std::move(track));
}

// Without a numeric time and a function name the event is dropped. A bad argument is only
// reported: the event is still added, with its argument left empty.
void ReadEvent(const Json& e, AnimationClip& clip, ReadContext& ctx) {
    if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
        !e["function"].is_string()) {
        ctx.Error("an event is {\"time\": t, \"function\": \"Name\"}, got " + Describe(e));
        return;
    }
    AnimationEvent ev{e["time"].get<float>(), e["function"].get<std::string>(), {}};
    if (e.contains("arg")) {
        const Json& a = e["arg"];
        // The integer test has to precede is_number, which is also true for integers. Content 2
        // arrives as an int and 2.0 as a float.
        if (a.is_boolean())
            ev.argument = a.get<bool>();
        else if (a.is_number_integer())
            ev.argument = a.get<int>();
        else if (a.is_number())
            ev.argument = a.get<float>();
        else if (a.is_string())
            ev.argument = a.get<std::string>();
        else
            ctx.Error("an event argument is a number, true/false or a string, got " + Describe(a));
    }
    clip.events.push_back(std::move(ev));
}

} // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a clip object, got " + Describe(j));
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    bool lengthGiven = false;
    for (const auto& [key, value] : j.items()) {
        FieldScope f(ctx, key);
        if (key == "name") {
            FieldCodec<std::string>::Read(value, clip->name, ctx);
        } else if (key == "length") {
            // A failed read leaves lengthGiven false, so the length is worked out from the keys
            // and events instead. A given length stands even if keys run past it: 1 stays 1 with a
            // last key at 3.
            lengthGiven = FieldCodec<float>::Read(value, clip->length, ctx);
            if (clip->length < 0) {
                ctx.Error("a length cannot be negative");
                clip->length = 0;
            }
        } else if (key == "wrapMode") {
            // An unrecognised mode leaves the clip at Default, which lets the component's own wrap
            // mode decide.
            if (auto w = WrapFromJson(value))
                clip->wrapMode = *w;
            else
                ctx.Error("wrapMode is one of Default, Once, Loop, PingPong, ClampForever; got " +
                          Describe(value));
        } else if (key == "tracks") {
            if (!value.is_array()) {
                ctx.Error("expected a list, got " + Describe(value));
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                FieldScope t(ctx, "[" + std::to_string(i) + "]");
                ReadTrack(value[i], *clip, ctx);
            }
        } else if (key == "events") {
            if (!value.is_array()) {
                ctx.Error("expected a list, got " + Describe(value));
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                FieldScope t(ctx, "[" + std::to_string(i) + "]");
                ReadEvent(value[i], *clip, ctx);
            }
        } else {
            ctx.Error("unknown clip field");
        }
    }
    // The readers append in content order, so sorting happens once here. A stable sort keeps
    // events that share a time in the order they were listed.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Has to wait for the end of the loop, since it needs the tracks and events, whichever order
    // the fields were read in.
    if (!lengthGiven) clip->RecalculateLength();
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& path, ReadContext& ctx) {
    return LoadJsonAsset<AnimationClip>(
        {"clip", "clips", "clip:"}, path, ctx,
        [&](const Json& doc, ReadContext& c) -> std::shared_ptr<AnimationClip> {
            auto clip = FromJson(doc, c);
            if (!clip) return nullptr;
            // The codec's Write returns this path for a loaded clip. A clip without a name takes
            // the file's stem, so "anim/Door.json" becomes "Door".
            clip->path = path;
            if (clip->name.empty()) clip->name = std::filesystem::path(path).stem().string();
            return clip;
        });
}

// The reference points into the tracks vector, so adding another track may invalidate it; finish
// with one track before adding the next. The curves are already sized, one or three, and need only
// keys.
AnimationTrack& AnimationClip::AddTrack(AnimationTrack::Kind kind, std::string trackPath) {
    AnimationTrack t;
    t.kind = kind;
    t.path = std::move(trackPath);
    bool scalar = kind == AnimationTrack::Kind::Float || kind == AnimationTrack::Kind::Active;
    t.curves.assign(scalar ? 1 : 3,
                    AnimationCurve({}, kind == AnimationTrack::Kind::Active ? Interpolation::Step
                                                                            : Interpolation::Linear));
    tracks.push_back(std::move(t));
    return tracks.back();
}

AnimationTrack& AnimationClip::AddFloatTrack(std::string component, std::string property,
                                             std::string trackPath) {
    AnimationTrack& t = AddTrack(AnimationTrack::Kind::Float, std::move(trackPath));
    t.component = std::move(component);
    t.property = std::move(property);
    return t;
}

// Inserts after events of equal time: a new event at 1 among 0, 1 and 2 goes just before 2. The
// length is not touched, so an event past the end needs RecalculateLength.
void AnimationClip::AddEvent(float time, std::string function, Value argument) {
    AnimationEvent e{time, std::move(function), std::move(argument)};
    auto at = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events.insert(at, std::move(e));
}

// Starts at 0, so a clip without keys or events gets length 0. Curves ending at 1 and an event at
// 1.5 give 1.5.
void AnimationClip::RecalculateLength() {
    float l = 0;
    for (const auto& t : tracks)
        for (const auto& c : t.curves)
            l = std::max(l, c.Duration());
    for (const auto& e : events)
        l = std::max(l, e.time);
    length = l;
}

// A null value clears the field, but a failed read returns false and leaves the clip that was in
// `out`.
bool FieldCodec<std::shared_ptr<AnimationClip>, void>::Read(const Json& j,
                                                            std::shared_ptr<AnimationClip>& out,
                                                            ReadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    std::shared_ptr<AnimationClip> clip;
    if (j.is_string())
        clip = AnimationClip::Load(j.get<std::string>(), ctx);
    else if (j.is_object())
        clip = AnimationClip::FromJson(j, ctx);
    else
        ctx.Error("expected a clip path or a clip, got " + Describe(j));
    if (!clip) return false;
    out = std::move(clip);
    return true;
}

Json FieldCodec<std::shared_ptr<AnimationClip>, void>::Write(const std::shared_ptr<AnimationClip>& clip) {
    if (!clip) return nullptr;
    // A clip with a path is written as that path, which Read passes back to Load.
    if (!clip->path.empty()) return clip->path;
    return Json{{"name", clip->name}, {"length", clip->length}};
}

} // namespace engine
