/*
 * Drives the gun's reload, empty-click and switching logic one simulated frame at a time and
 * checks how rounds move between clip and reserve. A test builds a gun with fixed numbers through
 * Magazine, Shotgun or Gun, empties it with Shoot, taps the reload button with Press, and lets
 * time pass with Frames or Seconds. The gun's public fields are both the input and the result, so
 * the length of each wait matters: it places a check before or after the gun's fire rate or reload
 * time.
 */
#include "WeaponFixture.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "kits/weapons/WeaponSwitcher.h"

using namespace engine;
using namespace test;
using game::ArmouredWeaponBehaviour;

namespace {


class Reloads : public WeaponScene {
protected:
    // The batch equals the clip size, so one completed reload of 1 s can top up the whole
    // magazine. The name matters only where two guns share a scene.
    ArmouredWeaponBehaviour* Magazine(int reserve, const char* name = "Rifle") {
        return Gun([&](ArmouredWeaponBehaviour& g) {
            g.fireRate = 0.1f;
            g.bulletsPerClip = g.bulletsToReload = g.bulletsLeft = 30;
            g.ammo = reserve;
            g.maxAmmo = 300;
            g.reloadTime = 1.0f;
        }, name);
    }
    // A batch of one shell in a tube of six makes the reload a series of 0.5 s steps. Being
    // semi-automatic, the gun needs the trigger let go between shots, which Shoot takes care of.
    ArmouredWeaponBehaviour* Shotgun(int reserve) {
        return Gun([&](ArmouredWeaponBehaviour& g) {
            g.fireRate = 0.3f;
            g.semiAuto = true;
            g.bulletsPerClip = 6;
            g.bulletsToReload = 1;
            g.bulletsLeft = 6;
            g.ammo = reserve;
            g.reloadTime = 0.5f;
        }, "Shotgun");
    }
    // The pointer to member picks which control to press. The button is down for exactly one
    // frame; the release is only seen by the gun on the next frame the caller runs.
    void Press(bool ArmouredWeaponBehaviour::Controls::*button, ArmouredWeaponBehaviour& g) {
        g.controls.*button = true;
        Frames(1);
        g.controls.*button = false;
    }
    // Counts shots by the gun's own tally instead of by time, so it works at any fire rate. The
    // trigger is released for a frame at the end so that the gun has seen it up before the next
    // step.
    void Shoot(ArmouredWeaponBehaviour& g, int shots) {
        int target = g.tally().shots + shots;
        g.controls.fireHold = true;
        // The cap of 600 passes makes a gun that cannot fire fail the check below instead of
        // looping for ever.
        for (int i = 0; i < 600 && g.tally().shots < target; ++i) {
            Frames(1);
            if (g.semiAuto) {
                g.controls.fireHold = false;
                Frames(1);
                g.controls.fireHold = true;
            }
        }
        g.controls.fireHold = false;
        Frames(1);
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // with its own checks.
        ASSERT_EQ(g.tally().shots, target);
    }
};

TEST_F(Reloads, AMagazineRunsDryAndRefillsFromTheReserveWithMoreOrLessThanItNeeds) {
    struct Case {
        int reserve, clipAfter, reserveAfter;
    };
    // After 10 shots the clip holds 20 and needs 10. From 100 it takes all 10, giving 30 and 90;
    // from 4 it takes what there is, giving 24 and 0.
    for (Case c : {Case{100, 30, 90}, Case{4, 24, 0}}) {
        ArmouredWeaponBehaviour* g = Magazine(c.reserve);
        Shoot(*g, 10);
        EXPECT_EQ(g->bulletsLeft, 20) << "the clip goes down a round a shot";
        Seconds(0.2f);
        Press(&ArmouredWeaponBehaviour::Controls::reloadPress, *g);
        EXPECT_TRUE(g->reloading);
        // The two waits of 0.5 s and 0.6 s fall on either side of the 1 s reload.
        Seconds(0.5f);
        EXPECT_EQ(g->bulletsLeft, 20) << "nothing goes in before the reload time";
        Seconds(0.6f);
        EXPECT_FALSE(g->reloading);
        EXPECT_EQ(g->bulletsLeft, c.clipAfter);
        EXPECT_EQ(g->ammo, c.reserveAfter);
        // The guns of both cases hang under the same camera, so the first is switched off before
        // the second is made.
        g->gameObject().SetActive(false);
    }
}

TEST_F(Reloads, AnEmptyMagazineReloadsByItselfAndCannotFireMeanwhile) {
    ArmouredWeaponBehaviour* g = Magazine(50);
    Shoot(*g, 30);
    EXPECT_EQ(g->bulletsLeft, 0);
    Frames(10);
    EXPECT_TRUE(g->reloading);
    int shots = g->tally().shots;
    g->controls.fireHold = true;
    // The reload began within about ten frames of the last shot, so 0.5 s later it is still short
    // of its full second. The next 0.7 s takes it past the end with the trigger still held.
    Seconds(0.5f);
    EXPECT_EQ(g->tally().shots, shots) << "no shots while the magazine is out";
    Seconds(0.7f);
    int after = g->tally().shots - shots;
    EXPECT_GT(after, 0) << "firing again once the new magazine is in";
    // Shots already fired from the new magazine are added back: the clip was filled to 30, and the
    // reserve paid for it with 50 - 30 = 20.
    EXPECT_EQ(g->bulletsLeft + after, 30);
    EXPECT_EQ(g->ammo, 20);
}

TEST_F(Reloads, ShellsGoInOneByOneAndAShotEndsTheReload) {
    ArmouredWeaponBehaviour* g = Shotgun(20);
    Shoot(*g, 4);
    EXPECT_EQ(g->bulletsLeft, 2);
    Seconds(0.4f);
    Press(&ArmouredWeaponBehaviour::Controls::reloadPress, *g);
    EXPECT_EQ(g->bulletsLeft, 3) << "the first shell goes in at once";
    // The wait is longer than one 0.5 s step and shorter than two, so exactly one more shell goes
    // in.
    Seconds(0.55f);
    EXPECT_EQ(g->bulletsLeft, 4);
    EXPECT_TRUE(g->reloading);
    Shoot(*g, 1);
    EXPECT_FALSE(g->reloading) << "firing ends a shell reload";
    int left = g->bulletsLeft, reserve = g->ammo;
    Seconds(2.0f);
    EXPECT_EQ(g->bulletsLeft, left) << "no more shells after the shot";
    EXPECT_EQ(g->ammo, reserve);
    // Rounds are conserved however many shells were loaded: 2 in the tube and 20 in reserve, less
    // the one fired, make 21.
    EXPECT_EQ(left + reserve, 20 + 2 + 0 - 1);
}

TEST_F(Reloads, AShellReloadFillsTheTubeOrStopsWhenTheReserveIsOut) {
    // The reserve of 3 cannot fill the tube of 6, so the reload has to end on an empty reserve.
    // Three steps of 0.5 s fit well within the 3 s wait.
    ArmouredWeaponBehaviour* g = Shotgun(3);
    Shoot(*g, 6);
    Seconds(3.0f); // the empty tube loads by itself
    EXPECT_FALSE(g->reloading);
    EXPECT_EQ(g->bulletsLeft, 3);
    EXPECT_EQ(g->ammo, 0);
}

TEST_F(Reloads, ABatchOfNothingIsRefusedWithOneLogLine) {
    // The capture starts before the gun is made, because the refusal is already in force when Gun
    // returns.
    LogCapture capture;
    ArmouredWeaponBehaviour* g = Gun([](ArmouredWeaponBehaviour& w) {
        w.bulletsPerClip = 8;
        w.bulletsToReload = 0;
        w.bulletsLeft = 1;
        w.ammo = 40;
        w.fireRate = 0.1f;
    });
    EXPECT_TRUE(g->reloadRefused());
    // Firing the only round leaves an empty clip with 40 in reserve, where a reload would
    // otherwise start by itself. The button and a direct CheckForReload are then tried too, and
    // the log must still hold a single line.
    Shoot(*g, 1);
    Seconds(3.0f);
    Press(&ArmouredWeaponBehaviour::Controls::reloadPress, *g);
    Seconds(1.0f);
    EXPECT_FALSE(g->reloading);
    EXPECT_EQ(g->bulletsLeft, 0);
    EXPECT_EQ(g->ammo, 40);
    EXPECT_FALSE(g->CheckForReload());
    int lines = 0;
    for (size_t at = capture.Text().find("bulletsToReload is 0"); at != std::string::npos;
         at = capture.Text().find("bulletsToReload is 0", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(Reloads, SwitchingWhileReloadingPutsTheReloadAsideAndLosesNoRounds) {
    ArmouredWeaponBehaviour* rifle = Magazine(100, "Rifle");
    ArmouredWeaponBehaviour* pistol = Magazine(50, "Pistol");
    auto* switcher = camera->AddComponent<kits::weapons::WeaponSwitcher>();
    // The order of this list gives the slot numbers used below: 0 is the rifle, 1 the pistol.
    switcher->weaponOrder = {&rifle->gameObject(), &pistol->gameObject()};
    switcher->switchTime = 0.3f;
    switcher->playerObj = &camera->transform().parent()->gameObject();
    Frames(1);
    ASSERT_EQ(switcher->currentWeapon(), 0);
    EXPECT_FALSE(pistol->gameObject().activeSelf());
    Shoot(*rifle, 10);
    Seconds(0.2f);
    Press(&ArmouredWeaponBehaviour::Controls::reloadPress, *rifle);
    // The rifle is 0.4 s into a 1 s reload when it is put away, so its rounds have not moved yet:
    // 20 in the clip and 100 in reserve must survive.
    Seconds(0.4f);
    ASSERT_TRUE(rifle->reloading);
    EXPECT_TRUE(switcher->SelectWeapon(1));
    EXPECT_FALSE(rifle->gameObject().activeSelf());
    EXPECT_EQ(effects->WeaponBehaviorComponent.get(), pistol) << "the effects follow the gun in hand";
    pistol->controls.fireHold = true;
    Frames(1);
    EXPECT_EQ(pistol->tally().shots, 0) << "not before the switch time";
    Seconds(0.3f);
    pistol->controls.fireHold = false;
    EXPECT_GT(pistol->tally().shots, 0);
    // Longer than the rest of the rifle's reload, which shows that it does not run on while the
    // gun is away.
    Seconds(2.0f);
    EXPECT_EQ(rifle->bulletsLeft, 20);
    EXPECT_EQ(rifle->ammo, 100);
    switcher->SelectPreviousWeapon();
    // The interrupted reload is dropped, not resumed: it takes a fresh press and a full second to
    // move the 10 rounds.
    EXPECT_FALSE(rifle->reloading);
    Press(&ArmouredWeaponBehaviour::Controls::reloadPress, *rifle);
    Seconds(1.1f);
    EXPECT_EQ(rifle->bulletsLeft, 30);
    EXPECT_EQ(rifle->ammo, 90);
    // Slot 5 is past the end of a list of two, and is refused by the return value.
    EXPECT_FALSE(switcher->SelectWeapon(5));
}

TEST_F(Reloads, TheEmptyClickSoundsOncePerPressAndNotAtAllWithTheSoundOff) {
    ArmouredWeaponBehaviour* g = Gun([](ArmouredWeaponBehaviour& w) {
        // With clip and reserve both empty no reload can start, which leaves the click as the
        // trigger's only answer.
        w.bulletsPerClip = w.bulletsToReload = 5;
        w.bulletsLeft = 0;
        w.ammo = 0;
        // 4800 samples at 48000 Hz last 0.1 s. The click is still sounding after the 5 frames
        // below (about 0.08 s) and is over by the end of the next half-second pause.
        w.emptySnd = AudioClip::FromSamples(std::vector<float>(4800, 0.5f), 1, 48000, "click");
    });
    Mixer& mixer = AudioSystem::Get().mixer();
    struct Case {
        float volume;
        size_t voices;
    };
    for (Case c : {Case{1.0f, 1}, Case{0.0f, 0}}) {
        // The same gun serves both cases, so the changed volume has to take effect without setting
        // the gun up again.
        Prefs::SetFloat("SoundVolume", c.volume);
        Seconds(0.5f);
        mixer.Collect();
        ASSERT_EQ(mixer.VoiceCount(), 0u);
        g->controls.fireHold = true;
        Frames(5);
        EXPECT_EQ(mixer.VoiceCount(), c.voices) << "volume " << c.volume;
        g->controls.fireHold = false;
        Frames(1);
    }
}

} // namespace
