/*
 * Reads a JSON list of steps and plays it against a running engine. Load and Parse check the form
 * of the whole document before anything runs; Advance, called before each tick, then performs
 * steps in order until it meets one whose wait is not over. next_ marks the current step and
 * lastStepTime_ is the base for relative waits. Objects, components and operations are looked up
 * only when their step runs, because what exists depends on the scene at that moment, so a wrong
 * name shows up during the run and not while parsing.
 */
#include "app/host/Script.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/input/Input.h"
#include "engine/serialize/ContentFile.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace app {

using engine::GameObject;
using nlohmann::json;

namespace {

// Messages count from 1, so index 0 reads "step 1".
std::string StepLabel(size_t index) { return "step " + std::to_string(index + 1); }

// Compares as double, before any narrowing: a value such as 1e39 lies beyond FLT_MAX, and
// converting it to float would be undefined.
bool FitsFloat(const json& j) { return std::fabs(j.get<double>()) <= FLT_MAX; }

// The way a number is written decides its kind: 1 becomes an int and 1.0 a float, and the
// operation called must take that kind. Null, arrays and objects are refused.
bool ParseArg(const json& j, engine::Value& out) {
    if (j.is_boolean()) {
        out = engine::Value(j.get<bool>());
    } else if (j.is_number_integer()) {
        // Unsigned values need their own comparison: 18446744073709551615 read as a signed 64-bit
        // number would turn into -1 and pass the range test.
        bool fits = j.is_number_unsigned()
                        ? j.get<std::uint64_t>() <= INT_MAX
                        : j.get<std::int64_t>() >= INT_MIN && j.get<std::int64_t>() <= INT_MAX;
        if (!fits) return false;
        out = engine::Value(j.get<int>());
    } else if (j.is_number_float()) {
        if (!FitsFloat(j)) return false;
        out = engine::Value(j.get<float>());
    } else if (j.is_string()) {
        out = engine::Value(j.get<std::string>());
    } else {
        return false;
    }
    return true;
}

} // namespace

std::optional<Script> Script::Load(const std::string& file, std::string& error) {
    json doc;
    std::string reason;
    if (!engine::ReadJsonFile(file, doc, reason)) {
        error = file + ": " + reason;
        return std::nullopt;
    }
    return Parse(doc, file, error);
}

std::optional<Script> Script::Parse(const json& doc, const std::string& file, std::string& error) {
    Script s;
    s.file_ = file;
    // Gives back nullopt so that each check below can set the message and leave in one statement.
    auto fail = [&](const std::string& where, const std::string& what) {
        error = file + ": " + where + ": " + what;
        return std::nullopt;
    };
    // The tests rely on their order: reading a missing key from a const json is undefined, so
    // contains must come before the brackets. The checks of the steps follow the same pattern.
    if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array())
        return fail("script", "expected {\"steps\": [...]}");
    if (doc.contains("timeout")) {
        if (!doc["timeout"].is_number() || doc["timeout"].get<double>() <= 0)
            return fail("script", "\"timeout\" must be a positive number of seconds");
        s.timeout_ = doc["timeout"].get<double>();
    }
    const json& steps = doc["steps"];
    for (size_t i = 0; i < steps.size(); ++i) {
        const json& js = steps[i];
        std::string where = StepLabel(i);
        if (!js.is_object()) return fail(where, "a step is an object");
        Step st;
        // Kept so that the timeout message can quote the step.
        st.text = js.dump();
        if (js.contains("wait")) {
            const json& w = js["wait"];
            if (!w.is_object() || w.size() != 1) return fail(where, "\"wait\" holds exactly one condition");
            // The size test above guarantees that this first entry exists and is the whole
            // condition.
            auto [key, value] = *w.items().begin();
            using K = Wait::Kind;
            if (key == "frame" || key == "time" || key == "after" || key == "scene") {
                if (!value.is_number() || value.get<double>() < 0)
                    return fail(where, "wait \"" + key + "\" needs a number of 0 or more");
                st.wait.kind = key == "frame"   ? K::Frame
                               : key == "time"  ? K::Time
                               : key == "after" ? K::After
                                                : K::Scene;
                st.wait.number = value.get<double>();
            } else if (key == "active" || key == "inactive") {
                if (!value.is_string() || value.get<std::string>().empty())
                    return fail(where, "wait \"" + key + "\" needs an object path");
                st.wait.kind = key == "active" ? K::Active : K::Inactive;
                st.wait.path = value.get<std::string>();
            } else {
                return fail(where, "unknown wait \"" + key + "\"");
            }
        }
        // Each action found below overwrites st.action, so only this count reveals a step that
        // names two of them.
        int actions = 0;
        if (js.contains("call")) {
            ++actions;
            const json& c = js["call"];
            if (!c.is_object() || !c.contains("object") || !c.contains("component") ||
                !c.contains("operation") || !c["object"].is_string() || !c["component"].is_string() ||
                !c["operation"].is_string())
                return fail(where, "\"call\" needs \"object\", \"component\" and \"operation\" strings");
            st.action = Step::Action::Call;
            st.object = c["object"].get<std::string>();
            st.component = c["component"].get<std::string>();
            st.operation = c["operation"].get<std::string>();
            // Leaving out "arg" is allowed; st.arg then keeps its default value.
            if (c.contains("arg") && !ParseArg(c["arg"], st.arg))
                return fail(where,
                            "\"arg\" must be a bool, a number (an int or a float in range) or a string");
        }
        if (js.contains("axis")) {
            ++actions;
            const json& a = js["axis"];
            if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("value") ||
                !a["value"].is_number() || !FitsFloat(a["value"]))
                return fail(where, "\"axis\" needs a \"name\" and a number \"value\"");
            st.action = Step::Action::Axis;
            st.name = a["name"].get<std::string>();
            st.axis = a["value"].get<float>();
        }
        if (js.contains("button")) {
            ++actions;
            const json& b = js["button"];
            if (!b.is_object() || !b.contains("name") || !b["name"].is_string() || !b.contains("down") ||
                !b["down"].is_boolean())
                return fail(where, "\"button\" needs a \"name\" and \"down\": true or false");
            st.action = Step::Action::Button;
            st.name = b["name"].get<std::string>();
            st.down = b["down"].get<bool>();
        }
        // The presence of the key is what counts; its value is not read.
        if (js.contains("quit")) {
            ++actions;
            st.action = Step::Action::Quit;
        }
        // Turns a misspelt key such as "buton" into an error, where it would otherwise be ignored
        // without a word.
        for (const auto& [key, value] : js.items())
            if (key != "wait" && key != "call" && key != "axis" && key != "button" && key != "quit")
                return fail(where, "unknown key \"" + key + "\"");
        if (actions > 1) return fail(where, "a step does one of call, axis, button or quit");
        if (actions == 0 && st.wait.kind == Wait::Kind::None)
            return fail(where, "a step waits, acts, or both");
        s.steps_.push_back(std::move(st));
    }
    return s;
}

// Searches the engine's objects from the start on each call, and the first match wins when several
// share a path. Inactive objects are found as well, so callers test activity themselves. The
// engine keeps ownership, and the pointer is looked up afresh for each use because a scene change
// can destroy the object.
GameObject* Script::FindByPath(engine::Engine& engine, const std::string& path) {
    for (const auto& o : engine.objects())
        if (!o->IsDestroyed() && o->Path() == path) return o.get();
    return nullptr;
}

bool Script::Ready(const Step& step, engine::Engine& engine) const {
    const auto& c = engine.clock();
    using K = Wait::Kind;
    switch (step.wait.kind) {
    case K::None:
        return true;
    case K::Frame:
        // Compared as double, so a wait for 2.5 is met at frame 3.
        return static_cast<double>(c.frameCount) >= step.wait.number;
    case K::Time:
        return c.unscaledTime + 1e-9 >= step.wait.number;
    case K::After:
        // Counts from the moment the previous step was performed: if that was at 2.0 s, "after"
        // 0.5 is met at 2.5 s.
        return c.unscaledTime + 1e-9 >= lastStepTime_ + step.wait.number;
    case K::Scene:
        return engine.activeScene().buildIndex() == static_cast<int>(step.wait.number);
    case K::Active: {
        GameObject* o = FindByPath(engine, step.wait.path);
        return o && o->activeInHierarchy();
    }
    case K::Inactive: {
        GameObject* o = FindByPath(engine, step.wait.path);
        // A path that matches nothing counts as inactive, so this also waits for an object to be
        // destroyed. It is met at once if the object never existed.
        return !o || !o->activeInHierarchy();
    }
    }
    return false;
}

// Returns false only with failure_ set, naming the step through next_, which must therefore still
// point at it.
bool Script::Perform(const Step& step, engine::Engine& engine) {
    switch (step.action) {
    case Step::Action::Call: {
        GameObject* o = FindByPath(engine, step.object);
        // An inactive object is refused just like a missing one. A step can guard against both by
        // waiting for the object to be "active", since Advance tests the wait first.
        if (!o || !o->activeInHierarchy()) {
            failure_ = file_ + ": " + StepLabel(next_) + ": no active object '" + step.object + "' to call";
            return false;
        }
        // An unknown type name and a known component that this object lacks end in the same
        // message.
        const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(step.component);
        engine::Component* c = type ? o->GetComponent(*type) : nullptr;
        if (!c) {
            failure_ = file_ + ": " + StepLabel(next_) + ": '" + step.object + "' has no " + step.component;
            return false;
        }
        // Logged before the call so that the line stands ahead of events the operation itself
        // writes.
        engine::EventLog::Write("call " + step.object + " " + step.component + "." + step.operation + "(" +
                                step.arg.ToString() + ")");
        if (!c->CallOperation(step.operation, step.arg)) {
            failure_ = file_ + ": " + StepLabel(next_) + ": " + step.component + " has no operation '" +
                       step.operation + "' taking " + engine::ArgKindName(step.arg.Kind());
            return false;
        }
        return true;
    }
    case Step::Action::Axis:
        engine::EventLog::Write("axis " + step.name + " = " + engine::Value(step.axis).ToString());
        engine::Input::SetAxis(step.name, step.axis);
        return true;
    case Step::Action::Button:
        engine::EventLog::Write("button " + step.name + (step.down ? " down" : " up"));
        engine::Input::SetButton(step.name, step.down);
        return true;
    case Step::Action::Quit:
        // Only leaves a mark: Advance stops taking steps, and Session::Frame then ends the run
        // without another tick.
        quit_ = true;
        return true;
    case Step::Action::None:
        return true;
    }
    return true;
}

bool Script::Advance(engine::Engine& engine) {
    if (failed()) return false;
    // Several steps can run in one frame. An axis step followed by a button step without a wait
    // both take effect before the same tick.
    while (next_ < steps_.size() && !quit_) {
        const Step& step = steps_[next_];
        if (!Ready(step, engine)) {
            // The timeout is measured on the engine's clock for the script as a whole and does not
            // restart with each step: with a timeout of 60, a step reached at 59 s has about one
            // second left. Readiness is tested first, so a step whose wait is over still runs
            // after that time.
            if (engine.clock().unscaledTime > timeout_) {
                failure_ = file_ + ": " + StepLabel(next_) + " was still waiting after " +
                           std::to_string(timeout_) + " s: " + step.text;
                return false;
            }
            return true;
        }
        if (!Perform(step, engine)) return false;
        lastStepTime_ = engine.clock().unscaledTime;
        ++next_;
    }
    return true;
}

} // namespace app
