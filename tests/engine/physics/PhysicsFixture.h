#pragma once

// Small scenes for physics tests: a ground box, bodies, and a component that records events.

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/DebugLines.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test {

using namespace engine;

// Writes "label.Event(other)" for every trigger and collision event it receives.
class EventRecorder : public Behaviour {
    CONVOY_COMPONENT(EventRecorder, Behaviour)
public:
    std::vector<std::string>* log = nullptr;
    std::string label;
    std::function<void(Collider&)> onTriggerEnter;
    std::vector<Collision> collisions; // enter events

    void OnTriggerEnter(Collider& o) override {
        Note("TriggerEnter", o);
        if (onTriggerEnter) onTriggerEnter(o);
    }
    void OnTriggerStay(Collider& o) override { Note("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override {
        Note("CollisionEnter", *c.collider);
        collisions.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", *c.collider); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", *c.collider); }

private:
    void Note(const char* what, Collider& other) {
        if (log) log->push_back(label + "." + what + "(" + other.gameObject().name() + ")");
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    Engine engine;
    std::vector<std::string> log;

    // One physics step per frame.
    void Step(int frames = 1) { engine.RunFrames(frames, 0.02); }
    void Seconds(float s) { Step(static_cast<int>(s / 0.02f + 0.5f)); }

    GameObject* Object(const std::string& name, Vector3 pos, Transform* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent);
        o->transform().SetPosition(pos);
        return o;
    }
    BoxCollider* StaticBox(const std::string& name, Vector3 pos, Vector3 size, int layer = 0) {
        GameObject* o = Object(name, pos);
        o->SetLayer(layer);
        auto* b = o->AddComponent<BoxCollider>();
        b->SetSize(size);
        return b;
    }
    // A 40 x 1 x 40 box whose top is at y = 0.
    BoxCollider* Ground(int layer = 0) { return StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}, layer); }
    Rigidbody* Ball(const std::string& name, Vector3 pos, float radius = 0.5f, float mass = 1.0f,
                    int layer = 0) {
        GameObject* o = Object(name, pos);
        o->SetLayer(layer);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
    EventRecorder* Record(GameObject& o, const std::string& label) {
        auto* r = o.AddComponent<EventRecorder>();
        r->log = &log;
        r->label = label;
        return r;
    }
    // The log since the last call, without repeated stay lines.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        for (const auto& l : log)
            if (out.empty() || out.back() != l) out.push_back(l);
        log.clear();
        return out;
    }
};

using Lines = std::vector<std::string>;

// The two sides of one event arrive in a fixed but unspecified order: compare them sorted.
inline Lines Sorted(Lines l) {
    std::sort(l.begin(), l.end());
    return l;
}

} // namespace test
