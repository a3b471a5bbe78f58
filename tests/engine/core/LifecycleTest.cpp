/*
 * Pins down the order in which components receive their lifecycle hooks. Probes write each hook to
 * a shared journal; a test performs one step, such as a tick, an activation or a destroy, then
 * compares Take with the exact lines expected. Because Take also empties the journal, each check
 * covers just what happened since the one before. Ticks of 0.02 include a fixed update, while
 * ticks of 0.0 leave it out.
 */
#include "Probe.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace engine;
using test::Journal;
using test::MakeProbe;
using test::Probe;
using Lines = std::vector<std::string>;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    // The journal outlives a single test, so entries left by an earlier one would otherwise appear
    // in the first Take.
    void SetUp() override { Journal().clear(); }
    // Journal entries since the last call, for step-by-step expectations.
    Lines Take() {
        Lines out = Journal();
        Journal().clear();
        return out;
    }
    Engine engine;
};

TEST_F(Lifecycle, ActiveObjectRunsCreationEnableThenStartBeforeFirstUpdate) {
    MakeProbe("a");
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
    // Start is held back until the first tick and comes ahead of FixedUpdate, not just ahead of
    // Update.
    engine.Tick(0.02);
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    engine.Tick(0.02);
    EXPECT_EQ(Take(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWaitsForItsFirstActivation) {
    Probe* p = MakeProbe("a", nullptr, false);
    engine.Tick(0.02);
    EXPECT_TRUE(Take().empty());
    p->gameObject().SetActive(true);
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
    p->gameObject().SetActive(false);
    p->gameObject().SetActive(true);
    // Creation runs once; enable and disable on every change.
    EXPECT_EQ(Take(), (Lines{"a.OnDisable", "a.OnEnable"}));
    engine.Tick(0.0);
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ObjectActivatedInsideAnotherAwakeIsFullyCreatedFirst) {
    Probe* b = MakeProbe("b", nullptr, false);
    Take();
    GameObject* a = GameObject::Create("a");
    // Switched off before the component is added, because an active object would run Awake inside
    // AddComponent, before the label and hook below are set.
    a->SetActive(false);
    auto* pa = a->AddComponent<Probe>();
    pa->label = "a";
    pa->onAwake = [b](Probe&) { b->gameObject().SetActive(true); };
    a->SetActive(true);
    // The nested activation finishes b's Awake and OnEnable before a gets its own OnEnable.
    EXPECT_EQ(Take(), (Lines{"a.Awake", "b.Awake", "b.OnEnable", "a.OnEnable"}));
}

TEST_F(Lifecycle, ComponentEnabledWhileObjectInactiveGetsEnableOnActivation) {
    Probe* p = MakeProbe("a", nullptr, false);
    // Toggling under an inactive object records nothing, and the later activation gives one
    // OnEnable, not one for each toggle.
    p->SetEnabled(false);
    p->SetEnabled(true);
    EXPECT_TRUE(Take().empty());
    p->gameObject().SetActive(true);
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotStartedOrUpdated) {
    Probe* p = MakeProbe("a", nullptr, false);
    p->SetEnabled(false);
    p->gameObject().SetActive(true);
    EXPECT_EQ(Take(), (Lines{"a.Awake"}));
    engine.Tick(0.02);
    // Start waits for the component to be enabled, not just for a tick to pass, so it appears only
    // after SetEnabled(true) below.
    EXPECT_TRUE(Take().empty());
    p->SetEnabled(true);
    EXPECT_EQ(Take(), (Lines{"a.OnEnable"}));
    engine.Tick(0.0);
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    // The handle turns null when b is freed, whereas the raw pointer would dangle.
    Ref<Probe> handle = b;
    bool continued = false;
    engine.Tick(0.0);
    Take();
    // The hook captures locals by reference, so it must not run after this test's scope ends. It
    // is cleared below, before the last tick, which also keeps it from destroying b through a
    // stale pointer.
    a->onUpdate = [&](Probe&) {
        Destroy(&b->gameObject());
        continued = handle != nullptr; // still there for the rest of the frame
    };
    engine.Tick(0.0);
    EXPECT_TRUE(continued);
    // b still updates this frame, then goes.
    EXPECT_EQ(Take(),
              (Lines{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(handle, nullptr);
    a->onUpdate = nullptr;
    engine.Tick(0.0);
    EXPECT_EQ(Take(), (Lines{"a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheSubtreeOnce) {
    Probe* parent = MakeProbe("p");
    Probe* child = MakeProbe("c", &parent->transform());
    // Its own active flag is off, so the parent's changes give it no hooks and it stays inactive
    // when the parent returns.
    Probe* hidden = MakeProbe("h", &parent->transform(), false);
    Take();
    parent->gameObject().SetActive(false);
    EXPECT_EQ(Take(), (Lines{"p.OnDisable", "c.OnDisable"}));
    EXPECT_FALSE(child->gameObject().activeInHierarchy());
    EXPECT_TRUE(child->gameObject().activeSelf());
    parent->gameObject().SetActive(true);
    EXPECT_EQ(Take(), (Lines{"p.OnEnable", "c.OnEnable"}));
    EXPECT_FALSE(hidden->gameObject().activeInHierarchy());
}

TEST_F(Lifecycle, SwitchingSelfOffInsideOwnDisableHookDoesNotRecurse) {
    Probe* panel = MakeProbe("panel");
    Probe* next = MakeProbe("next", nullptr, false);
    // The blink panel's pattern: its disable hook advances the task and switches itself off.
    panel->onDisable = [next](Probe& self) {
        next->gameObject().SetActive(true);
        self.gameObject().SetActive(false);
    };
    Take();
    panel->SetEnabled(false);
    EXPECT_EQ(Take(), (Lines{"panel.OnDisable", "next.Awake", "next.OnEnable"}));
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(Lifecycle, ReactivatedBeforeItsTurnInTheSameDeactivationIsLeftActive) {
    Probe* parent = MakeProbe("p");
    Probe* child = MakeProbe("c", &parent->transform());
    // The parent's hook turns it back on before the walk reaches the child. The child is then
    // skipped, so it logs neither a disable nor an enable.
    parent->onDisable = [](Probe& self) { self.gameObject().SetActive(true); };
    Take();
    parent->gameObject().SetActive(false);
    EXPECT_TRUE(child->gameObject().activeInHierarchy());
    EXPECT_EQ(Take(), (Lines{"p.OnDisable", "p.OnEnable"}));
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeIsCreatedAtOnce) {
    GameObject* o = GameObject::Create("o");
    auto* p = o->AddComponent<Probe>();
    EXPECT_EQ(Take(), (Lines{"probe.Awake", "probe.OnEnable"}));
    // Destroys the component alone. It still gets Start and a full frame before the end-of-frame
    // removal, and its object survives without it.
    Destroy(p);
    engine.Tick(0.0);
    EXPECT_EQ(Take(), (Lines{"probe.Start", "probe.Update", "probe.LateUpdate", "probe.OnDisable",
                             "probe.OnDestroy"}));
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
}

TEST_F(Lifecycle, DestroyingAParentDestroysChildrenAndClearsHandles) {
    Probe* parent = MakeProbe("p");
    Probe* child = MakeProbe("c", &parent->transform());
    // Held as a handle because the child is freed along with its parent and a raw pointer could
    // not be tested afterwards.
    Ref<GameObject> childObject = &child->gameObject();
    Destroy(&parent->gameObject());
    engine.Tick(0.0);
    EXPECT_EQ(childObject, nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(true), nullptr);
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    Probe* off = MakeProbe("off", nullptr, false);
    Probe* c = MakeProbe("c");
    Take();
    // The child's own flag is untouched; only its state in the hierarchy changes, which is why
    // detaching it enables it again.
    c->transform().SetParent(&off->transform());
    EXPECT_EQ(Take(), (Lines{"c.OnDisable"}));
    c->transform().SetParent(nullptr);
    EXPECT_EQ(Take(), (Lines{"c.OnEnable"}));
}

} // namespace
