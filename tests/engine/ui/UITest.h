/*
 * Gives UI tests an engine, helpers that build canvases and elements, and simulated pointers, plus
 * a component that records the calls it receives. Elements hang under a canvas or one another, and
 * tests hold plain pointers to them without owning them. Every pointer sample is injected and
 * followed by one frame; a test that changes state by other means calls Frame itself where it
 * needs one.
 */
#pragma once

// A small UI on a headless engine: a canvas, elements placed by anchors, pointers to press them.

#include "engine/core/Engine.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test {

// Records what the UI called, for binding tests.
class Receiver : public engine::Behaviour {
    CONVOY_COMPONENT(Receiver, engine::Behaviour)
public:
    // In call order with the arguments spelled out, for example "SetCount(3)", so a test can
    // compare the whole list.
    std::vector<std::string> calls;

    void Ping() { calls.push_back("Ping"); }
    void SetFlag(bool v) { calls.push_back(std::string("SetFlag(") + (v ? "true" : "false") + ")"); }
    void SetCount(int v) { calls.push_back("SetCount(" + std::to_string(v) + ")"); }
    void SetAmount(float v) { calls.push_back("SetAmount(" + Number(v) + ")"); }
    void SetLabel(std::string v) { calls.push_back("SetLabel(" + v + ")"); }
    void SetTarget(engine::GameObject* o) { calls.push_back("SetTarget(" + (o ? o->name() : "none") + ")"); }
    void Chosen(engine::Component* c) {
        calls.push_back("Chosen(" + (c ? c->GetType().name + "@" + c->gameObject().name() : "none") + ")");
    }

    static void Reflect(engine::TypeBuilder<Receiver>& t);

private:
    static std::string Number(float v);
};

// With min equal to max, as by default, an element's size is its size delta and its position is
// measured from that one point of the parent.
struct Anchors {
    engine::Vector2 min{0.5f, 0.5f}, max{0.5f, 0.5f}, pivot{0.5f, 0.5f};
};

class UITest : public ::testing::Test {
protected:
    // Built before a derived fixture's constructor runs and destroyed after its members, so
    // derived fixtures can create objects in their constructors.
    engine::Engine engine;

    // The screen size is static and outlasts a test, so each test starts by setting it back in
    // case the last one called SetScreen.
    UITest() { engine::Draw2D::SetScreenSize({1280, 720}); }

    static void SetScreen(float w, float h) { engine::Draw2D::SetScreenSize({w, h}); }

    engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        engine::GameObject* o = engine::GameObject::Create(name);
        auto* c = o->AddComponent<engine::Canvas>();
        c->sortOrder = sortOrder;
        return c;
    }

    // An element under `parent` (a canvas or another element).
    engine::RectTransform* Element(const std::string& name, engine::Component* parent,
                                   engine::Vector2 position, engine::Vector2 size, Anchors a = {}) {
        engine::GameObject* o = engine::GameObject::Create(name, &parent->transform());
        auto* r = o->AddComponent<engine::RectTransform>();
        r->SetAnchors(a.min, a.max);
        r->SetPivot(a.pivot);
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(position);
        return r;
    }

    // An element with a plain image, which takes pointer hits.
    engine::Image* Box(const std::string& name, engine::Component* parent, engine::Vector2 position,
                       engine::Vector2 size, Anchors a = {}) {
        auto* r = Element(name, parent, position, size, a);
        return r->gameObject().AddComponent<engine::Image>();
    }

    // Steps of 1/60 s, so Frame(120) passes two seconds of game time.
    void Frame(int n = 1) { engine.RunFrames(n, 1.0 / 60.0); }

    void Down(engine::Vector2 at, int id = 0) { Send(engine::PointerEvent::Down(id, at)); }
    void Move(engine::Vector2 at, int id = 0) { Send(engine::PointerEvent::Move(id, at)); }
    void Up(engine::Vector2 at, int id = 0) { Send(engine::PointerEvent::Up(id, at)); }
    void Tap(engine::Vector2 at, int id = 0) {
        Down(at, id);
        Up(at, id);
    }
    // Each sample is routed in a frame of its own, as a real finger would move.
    void Send(const engine::PointerEvent& e) {
        engine::UI::InjectPointer(e);
        Frame();
    }
};

// In screen pixels, ready to pass to Tap. The component's object must have a RectTransform.
inline engine::Vector2 Center(const engine::Component* c) {
    return c->GetComponent<engine::RectTransform>()->ScreenRect().center();
}

} // namespace test
