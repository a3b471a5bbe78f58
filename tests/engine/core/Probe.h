/*
 * Gives lifecycle tests a component whose hooks write "label.Hook" lines to one shared journal, so
 * a test can compare call order as a list of strings. Most hooks then run an optional callback,
 * which lets a test act from inside the hook. The journal is a function static that outlives an
 * engine, so a test clears it before comparing.
 */
#pragma once

// A component that records its hooks, for lifecycle tests.

#include "engine/core/Engine.h"

#include <functional>
#include <string>
#include <vector>

namespace test {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public engine::Behaviour {
    CONVOY_COMPONENT(Probe, engine::Behaviour)
public:
    std::string label = "probe";
    std::function<void(Probe&)> onAwake, onEnable, onStart, onUpdate, onDisable, onDestroy;

    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void Start() override { Note("Start", onStart); }
    void Update() override { Note("Update", onUpdate); }
    void LateUpdate() override { Journal().push_back(label + ".LateUpdate"); }
    void FixedUpdate() override { Journal().push_back(label + ".FixedUpdate"); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

    static void Reflect(engine::TypeBuilder<Probe>& t);

    int pings = 0;
    void Ping() {
        ++pings;
        Journal().push_back(label + ".Ping");
    }
    void PingWith(int n) { Journal().push_back(label + ".Ping(" + std::to_string(n) + ")"); }
    engine::Sequence Blink();

private:
    // Journals first, so whatever the callback records comes after the hook's own line. The test
    // of fn matters because calling an empty std::function throws.
    void Note(const char* hook, const std::function<void(Probe&)>& fn) {
        Journal().push_back(label + "." + hook);
        if (fn) fn(*this);
    }
};

// The probe on a new object, labelled before its creation hook runs.
inline Probe* MakeProbe(const std::string& label, engine::Transform* parent = nullptr, bool active = true) {
    engine::Engine& e = engine::Engine::Current();
    e.SuspendActivation();
    engine::GameObject* o = engine::GameObject::Create(label, parent);
    // Switched off before the component is added, so Awake waits for the SetActive below and
    // journals "host.Awake", not "probe.Awake".
    o->SetActive(false);
    auto* p = o->AddComponent<Probe>();
    p->label = label;
    e.ResumeActivation();
    if (active) o->SetActive(true);
    return p;
}

} // namespace test
