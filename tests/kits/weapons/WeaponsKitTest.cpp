/*
 * Builds small scenes out of boxes, hits them through DeliverHit, a blast or a collision, and
 * checks who took how much damage. Dummy and Gun stand at the receiving end: they only add up what
 * reaches them, so a test can read the result from their fields. The fixture opens the preferences
 * in a temporary folder, owns the engine and moves time on in fixed frames, which makes fuse, fade
 * and fall times exact frame counts. Later tests put pooled objects, projectiles and ammunition
 * boxes through their whole life, from creation or spawning to return, sticking or removal.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Decal.h"
#include "kits/weapons/AmmoPickup.h"
#include "kits/weapons/Damage.h"
#include "kits/weapons/FadingDecal.h"
#include "kits/weapons/ObjectPool.h"
#include "kits/weapons/Projectiles.h"
#include "kits/weapons/Targets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using namespace kits::weapons;

namespace {

// Counts the blows it takes.
class Dummy : public Behaviour, public Damageable {
    CONVOY_COMPONENT(Dummy, Behaviour)
public:
    // Set after AddComponent, which takes no arguments here; a dummy left alone is a Breakable.
    TargetKind kind = TargetKind::Breakable;
    float taken = 0;
    int blows = 0;
    TargetKind targetKind() const override { return kind; }
    // Amount and number of blows are kept apart, so a test can tell one strong hit from two weak
    // ones.
    void ApplyDamage(const Damage& d) override {
        taken += d.amount;
        ++blows;
    }
    static void Reflect(TypeBuilder<Dummy>&) {}
};
CONVOY_REGISTER(Dummy)

class WeaponsKit : public ::testing::Test {
protected:
    // The members are built before this body runs, so the temporary folder already exists when the
    // preferences open in it.
    WeaponsKit() { Prefs::Open(prefs.path()); }
    // Closes the preferences while the folder is still there; the members are destroyed only after
    // this body.
    ~WeaponsKit() override { Prefs::Close(); }
    // A frame is 0.02 s, so 50 frames make one second.
    void Step(int frames = 1) { engine.RunFrames(frames, 0.02); }
    GameObject* Box(const char* name, Vector3 at, int layer = 0, Vector3 size = {1, 1, 1}) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        o->SetLayer(layer);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    // Can be called repeatedly on one object, which then carries several targets in the order of
    // the calls.
    Dummy* Target(GameObject* o, TargetKind kind) {
        auto* d = o->AddComponent<Dummy>();
        d->kind = kind;
        return d;
    }
    // Declared before the engine so that it is destroyed after it.
    test::TempDir prefs;
    Engine engine;
};

// A blow along +z from the player's weapon; tests of enemy fire clear fromPlayer afterwards.
Damage Blow(float amount) {
    Damage d;
    d.amount = amount;
    d.direction = {0, 0, 1};
    d.fromPlayer = true;
    return d;
}

// ---- the layer rules of a weapon hit ----

struct HitCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int layer;
    std::vector<TargetKind> on;      // targets on the hit object, in order
    // Runs parallel to `on` and must have the same length, since both are read with one index.
    std::vector<bool> damaged;       // which of them take the hit
    bool fromPlayer = true;          // the player's own weapon, else a robber's gun
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failures.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class HitRules : public WeaponsKit, public ::testing::WithParamInterface<HitCase> {};

// Puts all the listed targets on one object and delivers a single hit, so the case shows which of
// them the layer picks. The reported target count must agree with the blows that landed.
TEST_P(HitRules, ReachTheTargetsTheLayerAllows) {
    const HitCase& c = GetParam();
    GameObject* o = Box("Target", {0, 0, 5}, c.layer);
    std::vector<Dummy*> targets;
    for (TargetKind k : c.on)
        targets.push_back(Target(o, k));
    Damage blow = Blow(25);
    blow.fromPlayer = c.fromPlayer;
    HitResult r = DeliverHit(*o, blow);
    int expected = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(targets[i]->blows, c.damaged[i] ? 1 : 0) << TargetKindName(c.on[i]);
        // A bool adds 0 or 1: {true, true, false} gives an expected count of 2.
        expected += c.damaged[i];
    }
    EXPECT_EQ(r.targets, expected);
}

using K = TargetKind;
// On the default layer a falling prop takes the hit along with one other target, and a breakable
// goes before an explosive even when it was added later. The same PlayerBody pair gives opposite
// results depending on who fired, so fromPlayer matters as much as the layer there.
INSTANTIATE_TEST_SUITE_P(
    Layers, HitRules,
    ::testing::Values(
        HitCase{"characters_all_three", layers::Characters, {K::NpcHealth, K::Robber, K::NpcBodyPart}, {true, true, true}},
        HitCase{"characters_not_props", layers::Characters, {K::Breakable, K::Mine}, {false, false}},
        HitCase{"breakables_layer", layers::Breakables, {K::Breakable, K::FallingProp}, {true, false}},
        HitCase{"default_falling_then_first", layers::Default, {K::FallingProp, K::Explosive, K::Mine}, {true, true, false}},
        HitCase{"default_breakable_before_explosive", layers::Default, {K::Explosive, K::Breakable}, {false, true}},
        HitCase{"default_mine_alone", layers::Default, {K::Mine}, {true}},
        HitCase{"player_body_takes_no_weapon_hits", layers::PlayerBody, {K::Player, K::NpcHealth}, {false, false}},
        HitCase{"player_body_takes_enemy_fire", layers::PlayerBody, {K::NpcHealth, K::Player}, {false, true}, false},
        HitCase{"player_as_enemy_target_takes_enemy_fire", layers::PlayerAsTarget, {K::Player}, {true}, false},
        HitCase{"characters_same_for_enemy_fire", layers::Characters, {K::NpcHealth, K::Player}, {true, false}, false},
        HitCase{"vehicles_only_by_blasts", layers::Vehicles, {K::Breakable}, {false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The head is a separate object that passes its hits on to the body's health, scaled by its
// multiplier. Both the AI's enabled state and death must therefore be respected through that link.
TEST_F(WeaponsKit, AnNpcTakesHitsOnlyWhileItsAiRunsAndBodyPartsScaleThem) {
    GameObject* body = Box("Robber", {0, 0, 5}, layers::Characters);
    auto* health = body->AddComponent<NpcHealth>();
    auto* ai = body->AddComponent<Dummy>(); // stands in for the AI behaviour
    health->m_ai = ai;
    GameObject* head = Box("Head", {0, 1, 5}, layers::Characters);
    auto* part = head->AddComponent<NpcBodyPart>();
    part->m_health = health;
    part->damageMultiplier = 2.0f;

    // With the AI off the hit counts no target and the health stays at its full 100.
    ai->SetEnabled(false);
    EXPECT_EQ(DeliverHit(*head, Blow(30)).targets, 0);
    EXPECT_FLOAT_EQ(health->hitPoints, 100);

    ai->SetEnabled(true);
    // 30 times the head's multiplier of 2 takes 60, leaving 40 of 100.
    DeliverHit(*head, Blow(30));
    EXPECT_FLOAT_EQ(health->hitPoints, 40);
    // Hits the body itself, so nothing is scaled: exactly the remaining 40 goes, and reaching zero
    // is enough to kill.
    HitResult last = DeliverHit(*body, Blow(40));
    EXPECT_TRUE(last.killed);
    EXPECT_TRUE(health->dead());
    EXPECT_FALSE(body->activeSelf());
    // The head is not a child of the body and stays active after the body is switched off, so the
    // refusal has to come by way of the health.
    EXPECT_EQ(DeliverHit(*head, Blow(30)).targets, 0) << "the dead take no more hits";
}

// The first blow leaves 20 of 50 hit points; the second takes more than is left, and only that one
// reports a kill.
TEST_F(WeaponsKit, ABreakableBreaksOnceItsHitPointsAreGone) {
    GameObject* crate = Box("Crate", {0, 0, 5}, layers::Breakables);
    auto* b = crate->AddComponent<BreakableObject>();
    b->hitPoints = 50;
    EXPECT_FALSE(DeliverHit(*crate, Blow(30)).killed);
    EXPECT_TRUE(crate->activeSelf());
    EXPECT_TRUE(DeliverHit(*crate, Blow(30)).killed);
    EXPECT_TRUE(b->broken());
    EXPECT_FALSE(crate->activeSelf());
}

TEST_F(WeaponsKit, AFallingPropDropsWhenShot) {
    GameObject* sign = Box("Sign", {0, 3, 5});
    auto* rb = sign->AddComponent<Rigidbody>();
    auto* prop = sign->AddComponent<FallingObject>();
    // 0.2 s of free fall would drop the sign by roughly 0.2 m, far beyond the tolerance, so this
    // shows it is really held.
    Step(10);
    EXPECT_NEAR(sign->transform().position().y, 3.0f, 1e-4f) << "held in place until hit";
    DeliverHit(*sign, Blow(10));
    EXPECT_TRUE(prop->fallen());
    EXPECT_FALSE(rb->isKinematic());
    // Half a second of falling covers about 1.2 m under normal gravity, which brings it from 3 to
    // below 2.
    Step(25);
    EXPECT_LT(sign->transform().position().y, 2.0f);
}

// Damage falls off in a straight line from the mine's centre to its radius: 100 * (1 - 2/10) = 80
// at 2 m and 100 * (1 - 6/10) = 40 at 6 m. Distances count to the centres of the boxes, not to
// their nearest faces.
TEST_F(WeaponsKit, AMineBlastHurtsWhatIsNearAndFallsOffWithDistance) {
    GameObject* mine = Box("Mine", {0, 0, 0});
    auto* m = mine->AddComponent<Mine>();
    m->radius = 10;
    m->blastDamage = 100;
    // A breakable on the vehicles layer ignores direct weapon hits, so damage here proves that the
    // blast does not follow the layer rules.
    Dummy* near = Target(Box("Near", {2, 0, 0}, layers::Vehicles), K::Breakable);
    Dummy* far = Target(Box("Far", {6, 0, 0}), K::NpcHealth);
    Dummy* outside = Target(Box("Outside", {15, 0, 0}), K::NpcHealth);
    Step(1);
    DeliverHit(*mine, Blow(1));
    EXPECT_TRUE(m->exploded());
    EXPECT_FALSE(mine->activeSelf());
    EXPECT_NEAR(near->taken, 80, 0.5f);
    EXPECT_NEAR(far->taken, 40, 0.5f);
    EXPECT_EQ(outside->blows, 0);
    // Hits the mine again although it is already switched off; the near target's count must stay
    // at one.
    DeliverHit(*mine, Blow(1));
    EXPECT_EQ(near->blows, 1) << "a mine goes off once";
}

// ---- the pool ----

TEST_F(WeaponsKit, ThePoolReusesReturnedObjectsAndRecyclesTheOldestAtItsCap) {
    // Follows one entry with a cap of 3. Object `a` is made, returned and spawned again, then `b`
    // and `c` are made, which fills the cap; the next spawn has to take an object that is still
    // out.
    auto* pool = GameObject::Create("Pool")->AddComponent<ObjectPool>();
    EXPECT_EQ(ObjectPool::instance.get(), pool);
    int made = 0;
    // The factory counts its calls, so reuse can be told from creation.
    int mark = pool->AddEntry("mark", [&] { ++made; return GameObject::Create("Mark"); }, 3);

    GameObject* a = pool->SpawnPooledObject(mark, {1, 0, 0}, Quaternion::Identity());
    pool->RecyclePooledObject(mark, a);
    EXPECT_FALSE(a->activeSelf());
    GameObject* again = pool->SpawnPooledObject(mark, {2, 0, 0}, Quaternion::Identity());
    EXPECT_EQ(again, a) << "a returned object is used again";
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->transform().position(), (Vector3{2, 0, 0}));

    GameObject* b = pool->SpawnPooledObject(mark, {}, Quaternion::Identity());
    GameObject* c = pool->SpawnPooledObject(mark, {}, Quaternion::Identity());
    GameObject* d = pool->SpawnPooledObject(mark, {}, Quaternion::Identity());
    // `a` was spawned again before `b` and `c`, so it is the oldest although it had been returned
    // once.
    EXPECT_EQ(d, a) << "at the cap the object out longest is reused";
    // However many spawns follow, the live count and the number of objects made stay at the cap.
    for (int i = 0; i < 10000; ++i)
        pool->SpawnPooledObject(mark, {}, Quaternion::Identity());
    EXPECT_EQ(pool->LiveCount(mark), 3);
    EXPECT_EQ(made, 3);
    (void)b, (void)c;
    // Only one entry was added, so index 7 is unknown and yields null rather than an object.
    EXPECT_EQ(pool->SpawnPooledObject(7, {}, Quaternion::Identity()), nullptr);
}

// Follows a mark through sticking, fading, its return to the pool and its next use. The wall is
// scaled unevenly, so a mark simply parented to it would be stretched.
TEST_F(WeaponsKit, AMarkFadesBackIntoThePoolAndKeepsItsSizeOnAScaledObject) {
    auto* pool = GameObject::Create("Pool")->AddComponent<ObjectPool>();
    int entry = pool->AddEntry("mark", [] {
        GameObject* o = GameObject::Create("Mark");
        o->AddComponent<Decal>()->size = {0.2f, 0.2f};
        auto* f = o->AddComponent<FadingDecal>();
        f->lifetime = 1.0f;
        f->fadeTime = 1.0f;
        return o;
    }, 5);
    pool->entries[static_cast<size_t>(entry)].capacity = 5;
    GameObject* wall = Box("Wall", {0, 0, 5});
    wall->transform().SetLocalScale({4, 2, 1});
    GameObject* m = pool->SpawnPooledObject(entry, {}, Quaternion::Identity());
    auto* fade = m->GetComponent<FadingDecal>();
    // The mark needs its entry's index to hand itself back once it has faded.
    fade->poolIndex = entry;
    // z = 4.5 is the wall's front face: its centre at 5 less half its depth of 1. The normal
    // points back along -z.
    fade->Stick(&wall->transform(), {0, 0, 4.5f}, {0, 0, -1}, 30.0f);
    EXPECT_EQ(m->transform().parent(), &wall->transform());
    // World scale must stay 1 under a parent scaled 4 by 2, which takes a local scale of 0.25 by
    // 0.5.
    Vector3 s = m->transform().lossyScale();
    EXPECT_NEAR(s.x, 1, 1e-4f);
    EXPECT_NEAR(s.y, 1, 1e-4f);
    EXPECT_NEAR((m->transform().position() - Vector3{0, 0, 4.5f}).Magnitude(), 0, 1e-4f);

    Step(75); // 1.5 s: halfway through the fade
    EXPECT_NEAR(fade->strength(), 0.5f, 0.05f);
    EXPECT_NEAR(m->GetComponent<Decal>()->color.a, 0.5f, 0.05f);
    // Now 2.1 s in, past the 1 s of lifetime plus 1 s of fading.
    Step(30);
    EXPECT_FALSE(m->activeSelf());
    EXPECT_EQ(pool->LiveCount(entry), 0);
    // The same object comes back, and its strength and alpha must be full again, or a reused mark
    // would start out invisible.
    GameObject* next = pool->SpawnPooledObject(entry, {}, Quaternion::Identity());
    EXPECT_EQ(next, m);
    EXPECT_FLOAT_EQ(next->GetComponent<FadingDecal>()->strength(), 1.0f);
    EXPECT_FLOAT_EQ(next->GetComponent<Decal>()->color.a, 1.0f);
}

// ---- projectiles ----

TEST_F(WeaponsKit, AGrenadeGoesOffWhenItsFuseRunsOut) {
    // One metre thick and centred at -0.5, so its top lies at y = 0.
    Box("Ground", {0, -0.5f, 0}, 0, {40, 1, 40});
    GameObject* g = GameObject::Create("Grenade");
    g->transform().SetPosition({0, 1, 0});
    g->AddComponent<SphereCollider>()->SetRadius(0.05f);
    g->AddComponent<Rigidbody>();
    auto* grenade = g->AddComponent<Grenade>();
    // Called by hand because this grenade does not come out of a pool. The fuse time set
    // afterwards still applies.
    grenade->OnSpawned();
    grenade->fuseTime = 1.0f;
    grenade->radius = 5.0f;
    Dummy* crate = Target(Box("Crate", {2, 0.5f, 0}, layers::Breakables), K::Breakable);
    // 0.9 s, just short of the 1 s fuse; the ten frames further down bring it to 1.1 s.
    Step(45);
    EXPECT_FALSE(grenade->exploded());
    EXPECT_EQ(crate->blows, 0);
    Step(10);
    EXPECT_TRUE(grenade->exploded());
    EXPECT_EQ(crate->blows, 1) << "blasts reach any layer";
    EXPECT_FALSE(g->activeSelf());
}

// The arrow starts about 5.2 m from the crate's face, measured from its tip, and at 30 m/s arrives
// in under 0.2 s. The half second stepped leaves time to show that it stays stuck and deals its
// damage once.
TEST_F(WeaponsKit, AnArrowDealsItsDamageAndSticksInWhatItHits) {
    GameObject* crate = Box("Crate", {0, 0, 6}, layers::Breakables, {2, 2, 1});
    Dummy* target = Target(crate, K::Breakable);
    GameObject* a = GameObject::Create("Arrow");
    a->AddComponent<BoxCollider>()->SetSize({0.05f, 0.05f, 0.6f});
    auto* rb = a->AddComponent<Rigidbody>();
    auto* arrow = a->AddComponent<Arrow>();
    arrow->damage = 50;
    // Added on top of the base damage: 50 + 20 = 70.
    arrow->addedDamage = 20;
    arrow->InitializeProjectile();
    // Keeps the flight level, so the hit does not depend on the drop.
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, 30});
    Step(25);
    EXPECT_TRUE(arrow->stuck());
    EXPECT_FLOAT_EQ(target->taken, 70);
    EXPECT_EQ(a->transform().parent(), &crate->transform());
    // After letting go, the arrow falls and carries the same tag as an ammunition box.
    arrow->Release();
    EXPECT_TRUE(arrow->falling());
    EXPECT_TRUE(a->CompareTag("Usable"));
}

// ---- ammunition pickups ----

class Gun : public Behaviour, public AmmoReceiver {
    CONVOY_COMPONENT(Gun, Behaviour)
public:
    int number = 0, ammo = 0, maxAmmo = 100;
    bool held = false;
    int ammoWeaponNumber() const override { return number; }
    bool ammoWeaponSelected() const override { return held; }
    // Takes no more than there is room for and returns what it took: at 90 of 100 an offer of 40
    // gives 10, and a full gun returns 0.
    int TakeAmmo(int amount) override {
        int took = std::min(amount, maxAmmo - ammo);
        ammo += took;
        return took;
    }
    static void Reflect(TypeBuilder<Gun>&) {}
};
CONVOY_REGISTER(Gun)

TEST_F(WeaponsKit, AnAmmoPickupFillsTheWeaponItIsForAndGoes) {
    GameObject* player = GameObject::Create("Player");
    // Guns that are not held are switched off, so a pickup has to look among inactive children to
    // find them.
    auto gun = [&](int n, bool held) {
        GameObject* o = GameObject::Create("Gun", &player->transform());
        auto* g = o->AddComponent<Gun>();
        g->number = n;
        g->held = held;
        if (!held) o->SetActive(false);
        return g;
    };
    Gun* pistol = gun(0, true);
    Gun* rifle = gun(3, false);

    auto* forRifle = GameObject::Create("RifleAmmo")->AddComponent<AmmoPickup>();
    // Names the rifle, which must get the rounds although the pistol is in hand.
    forRifle->weaponNumber = 3;
    forRifle->amount = 40;
    EXPECT_TRUE(forRifle->gameObject().CompareTag("Usable"));
    // Goes through the message by name here, while the calls below use the method directly; both
    // pass on whether the box was taken.
    EXPECT_TRUE(forRifle->gameObject().SendMessage("PickUpItem", player));
    EXPECT_EQ(rifle->ammo, 40);
    EXPECT_EQ(pistol->ammo, 0);
    // The box is looked up only after a frame has run, which gives its removal time to take
    // effect.
    Step(1);
    EXPECT_EQ(GameObject::Find("RifleAmmo"), nullptr);

    // With no weapon number set, the box serves the selected weapon, here the pistol.
    auto* any = GameObject::Create("AnyAmmo")->AddComponent<AmmoPickup>();
    pistol->ammo = pistol->maxAmmo;
    EXPECT_FALSE(any->PickUpItem(player)) << "a full weapon leaves the box";
    // Gives a wrongly started removal the chance to show before the box is looked up.
    Step(1);
    EXPECT_NE(GameObject::Find("AnyAmmo"), nullptr);
    // Leaves room for 10, so the gun ends exactly at its maximum.
    pistol->ammo = 90;
    EXPECT_TRUE(any->PickUpItem(player));
    EXPECT_EQ(pistol->ammo, 100);
}

} // namespace
