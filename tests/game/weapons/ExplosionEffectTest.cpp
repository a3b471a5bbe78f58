// What a player sees, hears and feels of a blast: the shipped effect's fireball, smoke and debris,
// its flash, the shake of the view near it, and a blast sound that is quieter the farther it is.

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"
#include "game/missions/GameController.h"
#include "game/weapons/ExplosionEffect.h"
#include "game/weapons/ExplosiveObject.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "kits/fps/FirstPersonCamera.h"
#include "kits/weapons/ObjectPool.h"
#include "kits/weapons/Projectiles.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Every step has this fixed length, so frame counts read as time: 60 frames are one second.
constexpr double kDt = 1.0 / 60.0;

// Sets up a listening first-person view, a GameController that knows it, and a pool holding the
// shipped blast effect. Tests spawn a blast at a distance along z, step the engine and read the
// particles, the light, the view's kick or the mixer's voices.
class ExplosionEffectTest : public ::testing::Test {
protected:
    test::TempDir prefs;
    Engine engine;
    kits::fps::FirstPersonCamera* view = nullptr;
    kits::weapons::ObjectPool* pool = nullptr;
    int blast = -1;

    ExplosionEffectTest() {
        Prefs::Open(prefs.path());
        // The content source has to be set before the template below is loaded through the current
        // library.
        engine.SetSceneSource(std::make_unique<ContentLibrary>(test::SourceDir() / "content"));
        // The player's first-person view at the origin, looking along +z, and what it hears.
        GameObject* camera = GameObject::Create("FPS Camera");
        view = camera->AddComponent<kits::fps::FirstPersonCamera>();
        camera->AddComponent<AudioListener>();
        auto* gc = GameObject::Create("GameController")->AddComponent<game::GameController>();
        // The controller is given the camera before any blast goes off, since the shake is
        // measured on this view.
        gc->fpsCamera = camera;

        GameObject* pools = GameObject::Create("Pool");
        pool = pools->AddComponent<kits::weapons::ObjectPool>();
        std::vector<std::string> errors;
        ReadContext ctx("test", &errors, ContentLibrary::Current());
        Template effect = ContentLibrary::Current()->LoadTemplate("templates/weapons/pooled/blast.json", ctx);
        EXPECT_TRUE(effect && errors.empty());
        // The lambda holds its own copy of the template handle, because the pool may call it after
        // this constructor has returned. The entry has four instances, a number the reuse check
        // relies on.
        blast = pool->AddEntry("blast", [effect] { return Instantiate(effect, {}, Quaternion::Identity()); }, 4);
        Step(2);
    }
    // Runs before the members are destroyed, so Prefs closes while its temporary folder still
    // exists.
    ~ExplosionEffectTest() override { Prefs::Close(); }

    void Step(int frames = 1) { engine.RunFrames(frames, kDt); }
    GameObject* Blast(Vector3 at) { return pool->SpawnPooledObject(blast, at, Quaternion::Identity()); }
    // Counts the live particles of the named child. A missing child or particle system gives -1
    // rather than 0, so a renamed part cannot pass for one that has burnt out.
    int Live(GameObject* effect, const char* part) {
        GameObject* child = effect->transform().Find(part) ? &effect->transform().Find(part)->gameObject() : nullptr;
        auto* system = child ? child->GetComponent<ParticleSystem>() : nullptr;
        return system ? system->particleCount() : -1;
    }
};

// Walks one blast through its life: frame 1 for the burst, 13 (0.22 s) for the fading flash, 63
// (1.05 s) for the fire gone with smoke left, and 263 (about 4.4 s) for the effect switched off.
TEST_F(ExplosionEffectTest, ABlastThrowsFireSmokeAndDebrisAndFlashesBriefly) {
    GameObject* effect = Blast({0, 0, 12});
    ASSERT_NE(effect, nullptr);
    Step();
    for (const char* part : {"Fireball", "Smoke", "Debris", "Sparks"})
        EXPECT_GT(Live(effect, part), 0) << part;
    auto* flash = effect->GetComponentInChildren<Light>();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->enabled());
    // Taken after the first step as the reference for the fade.
    const float bright = flash->intensity;
    EXPECT_GT(bright, 4.0f);
    Step(12);
    EXPECT_LT(flash->intensity, bright * 0.5f) << "the flash dies away";
    Step(50);
    EXPECT_FALSE(flash->enabled());
    // The fire is gone within a second; the smoke hangs on after it.
    EXPECT_EQ(Live(effect, "Fireball"), 0);
    EXPECT_GT(Live(effect, "Smoke"), 0);
    Step(200);
    EXPECT_FALSE(effect->activeSelf()) << "switched off once the smoke has cleared";
    // A pooled effect used again plays it all again.
    for (int i = 0; i < 4; ++i)
        Blast({0, 0, 12});
    // With four instances in the entry, the fourth spawn of this loop comes round to the first
    // effect again.
    Step();
    ASSERT_TRUE(effect->activeSelf()) << "the pool took the oldest again";
    EXPECT_GT(Live(effect, "Fireball"), 0);
    EXPECT_GT(effect->GetComponentInChildren<Light>()->intensity, 4.0f);
}

// The cases run from near to far, because each shaking one is compared with the one before it.
TEST_F(ExplosionEffectTest, TheViewShakesNearABlastAndNotFarFromIt) {
    struct Case {
        float distance;
        bool shakes;
    };
    float nearKick = 0;
    for (Case c : {Case{6, true}, Case{20, true}, Case{60, false}}) {
        SCOPED_TRACE(c.distance);
        // Four seconds, so that a leftover kick from the previous distance is not counted for this
        // one.
        Step(240); // the last shake has settled
        Blast({0, 0, c.distance});
        // Keeps the peak over 20 frames, as a single frame could catch the shake passing through
        // zero.
        float most = 0;
        for (int i = 0; i < 20; ++i) {
            Step();
            most = std::max(most, std::fabs(view->kick().x) + std::fabs(view->kick().y));
        }
        if (!c.shakes) {
            EXPECT_LT(most, 0.01f);
            continue;
        }
        EXPECT_GT(most, 0.05f);
        // Zero means no distance has been measured yet, so the 6 m case has nothing to be compared
        // with.
        if (nearKick > 0) {
            EXPECT_LT(most, nearKick) << "farther shakes less";
        }
        nearKick = most;
    }
}

// A barrel's blast as the mixer plays it: the same sound, fainter from across the street.
TEST_F(ExplosionEffectTest, TheBlastSoundFallsOffWithDistance) {
    std::vector<std::string> errors;
    ReadContext ctx("test", &errors, ContentLibrary::Current());
    Template barrel = ContentLibrary::Current()->LoadTemplate("templates/weapons/explosive-barrel.json", ctx);
    ASSERT_TRUE(barrel && errors.empty());
    // Sets off a fresh barrel at the given distance and returns the loudest left plus right gain
    // among the voices playing its clip, or -1 if none does, which fails the checks for being
    // heard.
    auto loudness = [&](float distance) {
        GameObject* b = Instantiate(barrel, {0, 0, distance}, Quaternion::Identity());
        Step(2);
        auto* explosive = b->GetComponent<game::ExplosiveObject>();
        auto* source = b->GetComponent<AudioSource>();
        // One point more than it has left destroys the barrel whatever its shipped hit points are.
        explosive->ApplyDamage(explosive->hitPoints + 1);
        // Waits out the barrel's own delay in frames; 0.5 s would be about 30. The three extra
        // frames cover the rounding down and give the sound time to start.
        Step(static_cast<int>(explosive->damageDelay / kDt) + 3);
        float gain = -1;
        for (const Mixer::VoiceInfo& v : AudioSystem::Get().mixer().Voices())
            if (source && v.clip == source->clip) gain = std::max(gain, v.params.gainLeft + v.params.gainRight);
        // Silences the mixer, or the near blast could still be playing and be measured as the far
        // one.
        AudioSystem::Get().mixer().StopAll();
        engine.DestroyImmediate(b);
        Step();
        return gain;
    };
    const float close = loudness(8), across = loudness(80);
    EXPECT_GT(close, 0.0f) << "the blast is heard";
    EXPECT_GT(across, 0.0f) << "and heard from across the street";
    // Ten times the distance must leave less than three tenths of the gain.
    EXPECT_LT(across, close * 0.3f);
}

// The shipped grenade goes off through the game's explosive: its fuse runs out, the blast wounds a
// robber by the falloff, and the grenade goes back to the pool entry it was thrown from.
TEST_F(ExplosionEffectTest, AThrownGrenadeBlastsThroughTheExplosiveAndGoesBackToItsPool) {
    std::vector<std::string> errors;
    ReadContext ctx("test", &errors, ContentLibrary::Current());
    Template grenade = ContentLibrary::Current()->LoadTemplate("templates/weapons/pooled/grenade.json", ctx);
    ASSERT_TRUE(grenade && errors.empty());
    const int grenades =
        pool->AddEntry("grenade", [grenade] { return Instantiate(grenade, {}, Quaternion::Identity()); }, 2);
    // The box is 1 m thick and centred at -0.5, so its top is at height 0, where the robber's feet
    // are: 0.9 less half of 1.8.
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    GameObject* man = GameObject::Create("Robber");
    man->SetLayer(13);
    man->transform().SetPosition({3, 0.9f, 0});
    man->AddComponent<BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
    auto* robber = man->AddComponent<game::EnemyVehicleCharacterDamage>();
    // Far more than the blast can take, so the whole wound shows up in the remaining points.
    robber->hitPoints = 1000;

    GameObject* thrown = pool->SpawnPooledObject(grenades, {0, 0.1f, 0}, Quaternion::Identity());
    ASSERT_NE(thrown, nullptr);
    // The reference tells at the end whether the object still exists, which the raw pointer could
    // not.
    Ref<GameObject> alive(thrown);
    auto* fuse = thrown->GetComponent<kits::weapons::Grenade>();
    auto* explosive = thrown->GetComponent<game::ExplosiveObject>();
    ASSERT_TRUE(fuse && explosive);
    fuse->poolIndex = grenades; // as the thrower does
    // Half a second is 30 frames: the check after 20 falls before the blast, the one after 40
    // behind it.
    fuse->fuseTime = 0.5f;
    Step(20);
    EXPECT_FALSE(explosive->detonated) << "the fuse is still burning";
    EXPECT_EQ(robber->hitPoints, 1000);
    // The robber stands halfway out, so a linear falloff gives 250 * (1 - 3/6) = 125. The margin
    // of 8 allows for a distance that is not exactly 3 m.
    Step(20);
    EXPECT_TRUE(explosive->detonated);
    // 3 m from a 6 m, 250-point blast.
    EXPECT_NEAR(1000 - robber->hitPoints, 125, 8);
    // Stops as soon as the grenade is back and gives up after 480 frames, or 8 s, so a grenade
    // that never returns fails the test instead of hanging it.
    for (int i = 0; i < 60 * 8 && pool->LiveCount(grenades) > 0; ++i)
        Step();
    EXPECT_EQ(pool->LiveCount(grenades), 0) << "back in the pool once its blast has sounded";
    ASSERT_TRUE(alive) << "kept for the next throw";
    // The same object will be thrown again, so its return must have cleared the flag.
    EXPECT_FALSE(explosive->detonated) << "and ready to go off again";
}

} // namespace
