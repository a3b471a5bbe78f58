/*
 * Covers game objects and their components outside the lifecycle hooks: lookup, transforms,
 * messages, handles, timed destruction, layers and tags. Tests that need a scene create their own
 * Engine first, since objects are made through static calls that take no engine. Marker is the
 * component used for lookups and as message receiver, counting the calls that reach it. LogCapture
 * is set up just before a step expected to fail, so the messages checked come from that step.
 */
#include "Probe.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace engine;
using test::MakeProbe;
using test::Probe;

namespace {

// A small receiver whose counters show which objects a message reached and with what value.
class Marker : public Behaviour {
    CONVOY_COMPONENT(Marker, Behaviour)
public:
    int hits = 0;
    float lastValue = 0;
    // Makes the methods callable by name; SendMessage and its variants find them through these
    // strings.
    static void Reflect(TypeBuilder<Marker>& t) {
        t.Operation("Die", &Marker::Die);
        t.Operation("Hit", &Marker::Hit);
    }
    void Die() { ++hits; }
    void Hit(float v) {
        ++hits;
        lastValue = v;
    }
};
CONVOY_REGISTER(Marker)

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Objects, LookupsInChildrenParentsAndScene) {
    Engine engine;
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", &root->transform());
    GameObject* leaf = GameObject::Create("leaf", &mid->transform());
    auto* hiddenMarker = leaf->AddComponent<Marker>();
    // Hides leaf through its parent while leaf's own flag stays on, so the lookups below must
    // judge activity by the whole hierarchy.
    mid->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), hiddenMarker);
    EXPECT_EQ(engine.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Marker>(true), hiddenMarker);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(true), hiddenMarker);

    mid->SetActive(true);
    auto* rootMarker = root->AddComponent<Marker>();
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), hiddenMarker) << "self first";
    // mid has no Marker of its own, so the search climbs to root.
    EXPECT_EQ(mid->GetComponentInParent<Marker>(), rootMarker);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u);
    EXPECT_EQ(engine.FindObjectsOfType<Marker>().size(), 2u);
    EXPECT_EQ(root->transform().Find("mid/leaf"), &leaf->transform());
    EXPECT_EQ(GameObject::Find("root/mid/leaf"), leaf);
    EXPECT_EQ(GameObject::Find("leaf"), leaf);
    EXPECT_EQ(leaf->Path(), "root/mid/leaf");
    EXPECT_EQ(mid->transform().GetSiblingIndex(), 0);
}

TEST(Objects, ComponentLookupByBaseTypeAndOrder) {
    Engine engine;
    GameObject* o = GameObject::Create("o");
    auto* a = o->AddComponent<Marker>();
    auto* b = o->AddComponent<Marker>();
    EXPECT_EQ(o->GetComponent<Marker>(), a);
    EXPECT_EQ(o->GetComponents<Marker>(), (std::vector<Marker*>{a, b}));
    // A lookup by base type matches derived components and returns the first one added.
    EXPECT_EQ(o->GetComponent<Behaviour>(), a);
    EXPECT_EQ(o->GetComponent(TypeOf<Behaviour>()), a);
    EXPECT_NE(o->GetComponent<Transform>(), nullptr);
}

TEST(Objects, TransformHierarchyKeepsWorldPoseWhenAsked) {
    Engine engine;
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("child", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 1});
    // Yaw 90 turns forward (+z) to +x; scale 2 doubles the offset.
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().forward(), {1, 0, 0});
    // Undoes the parent's pose in reverse: (12, 0, 0) less the position is (2, 0, 0), turning back
    // gives (0, 0, 2), and halving gives (0, 0, 1).
    ExpectNear(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});

    // Passing true keeps the world pose, so the scale inherited from the parent becomes the
    // child's own local scale of 2.
    child->transform().SetParent(nullptr, true);
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().localScale(), {2, 2, 2});
    // Passing false keeps the local numbers instead: (12, 0, 0) is now read in the parent's space,
    // so the child moves in the world.
    child->transform().SetParent(&parent->transform(), false);
    ExpectNear(child->transform().localPosition(), {12, 0, 0});

    // The child itself is not touched below; its version must still rise, so anything that
    // compares versions notices the inherited move.
    uint64_t before = child->transform().version();
    parent->transform().Translate({0, 1, 0}, Space::World);
    EXPECT_GT(child->transform().version(), before) << "a parent's move changes the child's world pose";
}

TEST(Objects, EulerAnglesRoundTrip) {
    // Angles must come back in the same form: 350 stays 350 and does not turn into -10. Pitch
    // stays below 90, where yaw and roll can no longer be told apart.
    struct Case {
        Vector3 euler;
    } cases[] = {{{0, 0, 0}}, {{10, 20, 30}}, {{0, 350, 0}}, {{45, 265, 0}}, {{80, 10, 5}}};
    for (const auto& c : cases) {
        Vector3 back = Quaternion::Euler(c.euler).EulerAngles();
        ExpectNear(back, c.euler);
    }
}

TEST(Objects, MessagesReachEveryReceiverAndReportMissingOnes) {
    Engine engine;
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", &root->transform());
    auto* top = root->AddComponent<Marker>();
    auto* low = child->AddComponent<Marker>();

    EXPECT_TRUE(child->SendMessage("Die"));
    EXPECT_EQ(low->hits, 1);
    // The upward send starts at child itself, so low goes to 2 hits and top to 1. The broadcast
    // below then raises low to 3.
    EXPECT_TRUE(child->SendMessageUpwards("Hit", 2.5f));
    EXPECT_EQ(top->hits, 1);
    EXPECT_FLOAT_EQ(top->lastValue, 2.5f);
    EXPECT_TRUE(root->BroadcastMessage("Die"));
    EXPECT_EQ(low->hits, 3);

    LogCapture log;
    EXPECT_FALSE(root->SendMessage("Nobody"));
    EXPECT_TRUE(log.Contains("message 'Nobody' sent to 'root' has no receiver"));
    // The option silences the error but not the result: the call still returns false, and the
    // count stays at 1 from the first send.
    EXPECT_FALSE(root->SendMessage("Nobody", {}, SendOptions::DontRequireReceiver));
    EXPECT_EQ(log.ErrorCount(), 1);
}

TEST(Objects, HandlesReadNoneOnceTheObjectIsGone) {
    Engine engine;
    Ref<GameObject> ref;
    Ref<Marker> comp;
    {
        GameObject* o = GameObject::Create("o");
        ref = o;
        comp = o->AddComponent<Marker>();
        Destroy(o);
        EXPECT_TRUE(ref) << "destroy waits for the end of the frame";
    }
    engine.Tick(0);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    // A new object may reuse the slot; the old handle still reads none.
    GameObject* fresh = GameObject::Create("fresh");
    EXPECT_FALSE(ref);
    // Handles compare by the object they refer to, so a stale one must differ from one to a new
    // object even in a reused slot.
    EXPECT_NE(Ref<GameObject>(fresh), ref);
}

TEST(Objects, TimedDestroyAndDontDestroyOnLoadOfAChild) {
    Engine engine;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    // Moves the child out to the root of the persistent scene, so it no longer belongs to the
    // parent destroyed below.
    DontDestroyOnLoad(child);
    EXPECT_TRUE(child->transform().IsRoot()) << "only roots survive loads";
    EXPECT_EQ(child->scene(), &engine.persistentScene());
    Ref<GameObject> p = parent;
    Destroy(parent, 0.5f);
    // Checks either side of the 0.5 s deadline, at 0.4 s and 0.6 s, so rounding in the summed
    // steps cannot decide the result.
    engine.RunFrames(4, 0.1);
    EXPECT_TRUE(p);
    engine.RunFrames(2, 0.1);
    EXPECT_FALSE(p);
}

TEST(Objects, LayersByNameAndTags) {
    Engine engine;
    engine.SetLayerName(8, "Player");
    EXPECT_EQ(engine.NameToLayer("Player"), 8);
    EXPECT_EQ(engine.NameToLayer("Nope"), -1);
    EXPECT_EQ(engine.LayerToName(0), "Default");
    GameObject* o = GameObject::Create("o");
    o->SetTag("Van");
    EXPECT_TRUE(o->CompareTag("Van"));
    EXPECT_EQ(GameObject::FindWithTag("Van"), o);
    LogCapture log;
    // An index outside the range is refused with a log entry and the old layer, 0, is kept.
    o->SetLayer(40);
    EXPECT_EQ(o->layer(), 0);
    EXPECT_TRUE(log.Contains("outside 0-31"));
    EXPECT_TRUE(LayerMask(1u << 8).Contains(8));
    EXPECT_FALSE(LayerMask::DefaultRaycastLayers().Contains(2));
}

TEST(Objects, ChildIndexOutOfRangeIsReportedNotACrash) {
    Engine engine;
    GameObject* o = GameObject::Create("o");
    LogCapture log;
    // The object has no children, so index 3 must give null and a message naming the call.
    EXPECT_EQ(o->transform().GetChild(3), nullptr);
    EXPECT_TRUE(log.Contains("GetChild(3)"));
}

} // namespace
