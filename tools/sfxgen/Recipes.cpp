/*
 * Synthesises the game's sound effects and menu music from noise, sines and pulse waves, and lists
 * them in one table of file name, description and function. Small builders make short layers; a
 * recipe mixes them into an output buffer at an offset and a gain, then shapes and levels the
 * whole. One-shots fade at the end unless their envelope has already closed, while loops have no
 * final fade and either wrap voices and filters round the seam or leave silence there. Random
 * choices come from the Rng passed by reference, so an added or moved draw changes those after it.
 */
#include "Recipes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sfx {

namespace {

// Frames per second of the sounds built here. Tones above half of it, 11025 Hz, cannot be
// represented and fold back to lower ones. The menu music counts its step in frames, so doubling
// this rate alone would also double its tempo.
constexpr int kRate = 22050;

// ---- building blocks ----

Sound Noise(Rng& rng, float seconds, float tau, float delay = 0.0f) {
    Sound s(kRate, seconds);
    // Subtracting delay moves the start of the decay, not the start of the buffer. One random
    // value is drawn per frame whatever the delay, so changing it leaves later draws as they were.
    for (int i = 0; i < s.Frames(); ++i)
        s.samples[static_cast<size_t>(i)] = rng.Noise() * Decay(s.Time(i) - delay, tau);
    return s;
}

// A sine whose pitch glides from `from` to `to` Hz: kicks, thumps, the body of a shot.
Sound Thump(float seconds, float from, float to, float glide, float tau) {
    Sound s(kRate, seconds);
    // Phase is counted in cycles and summed frame by frame. With a gliding pitch, Sine(hz * t)
    // would apply the new pitch to the time already past and bend the glide.
    double phase = 0.0;
    for (int i = 0; i < s.Frames(); ++i) {
        float t = s.Time(i);
        // The gap to the final pitch shrinks to 37% in each `glide` seconds. The music's kick, 160
        // to 48 Hz with a glide of 0.02, is at about 48 + 112 * 0.37 = 89 Hz after 20 ms.
        float hz = to + (from - to) * std::exp(-t / glide);
        phase += hz / kRate;
        s.samples[static_cast<size_t>(i)] = Sine(phase) * Decay(t, tau);
    }
    return s;
}

// One ringing tone with its starting gain and its decay time in seconds. The recipes give higher
// partials less gain and a shorter tau, so a hit starts bright and ends on its lowest tone.
struct Partial {
    float hz, gain, tau;
};

// Damped inharmonic partials: struck metal.
Sound Ring(float seconds, std::initializer_list<Partial> partials) {
    Sound s(kRate, seconds);
    for (const Partial& p : partials)
        for (int i = 0; i < s.Frames(); ++i) {
            float t = s.Time(i);
            // The pitch of a partial is fixed, so its phase is simply hz * t. Partials are added
            // without scaling, which leaves the level to the caller's Mix gain or Normalize.
            s.samples[static_cast<size_t>(i)] += p.gain * Sine(p.hz * t) * Decay(t, p.tau);
        }
    return s;
}

// The guns fill this by position, thirteen numbers in a row, so inserting or reordering a field
// silently shifts the meaning of each gun's values. Lengths and taus are in seconds, cutoffs and
// thump pitches in Hz.
struct Shot {
    float length;
    float crackTau, crackGain;
    float bodyTau, bodyCutoff, bodyGain;
    float thumpFrom, thumpTo, thumpTau, thumpGain;
    float tailTau, tailGain;
    float drive;
};

// A gunshot: a bright crack, a band of noise for the blast, a low thump and a dull tail.
Sound Gunshot(Rng& rng, const Shot& p) {
    Sound out(kRate, p.length);
    // The noise layers are drawn in the order crack, body, tail. Swapping them would change the
    // sound of each gun even with the same numbers.
    Sound crack = Noise(rng, 0.05f, p.crackTau);
    HighPass(crack, 1500.0f);
    out.Mix(crack, 0.0f, p.crackGain);
    Sound body = Noise(rng, p.length, p.bodyTau);
    // The two passes in series cut the highs more steeply than one. The second sits half as high
    // again, for the pistol at 2700 Hz over 1800 Hz, so it mostly steepens the slope above the
    // first.
    LowPass(body, p.bodyCutoff);
    LowPass(body, p.bodyCutoff * 1.5f);
    out.Mix(body, 0.0f, p.bodyGain);
    out.Mix(Thump(p.length, p.thumpFrom, p.thumpTo, 0.03f, p.thumpTau), 0.0f, p.thumpGain);
    // The 0.01 s delay holds back the tail's decay so that it carries on behind the crack.
    Sound tail = Noise(rng, p.length, p.tailTau, 0.01f);
    LowPass(tail, 700.0f);
    LowPass(tail, 700.0f);
    out.Mix(tail, 0.0f, p.tailGain);
    // Clipping comes after the mix, so a layer's gain also decides how hard the sum is driven:
    // raising one changes the tone as well as the balance. Levelling comes next, because the clip
    // changes the peak.
    SoftClip(out, p.drive);
    Normalize(out, 0.85f);
    // A gun's tail tau is about 0.4 of its length, 0.18 s in 0.45 s for the pistol, so the noise
    // is still sounding when the buffer ends. Without this fade it would stop with a click.
    FadeOut(out, 0.05f);
    return out;
}

// A short metallic click: a tick of noise and two or three ringing partials.
Sound Click(Rng& rng, float seconds, float pitch, float brightness) {
    // The result is not normalised, so callers can balance several clicks against each other
    // first. Pitch scales the frequencies but not the decay times; brightness is the gain of the
    // noise tick against the ring.
    Sound out(kRate, seconds);
    Sound tick = Noise(rng, 0.02f, 0.0015f);
    BandPass(tick, 3000.0f * pitch, 1.2f);
    out.Mix(tick, 0.0f, brightness);
    out.Mix(Ring(seconds,
                 {{1900 * pitch, 0.5f, 0.012f}, {3400 * pitch, 0.35f, 0.008f}, {5200 * pitch, 0.2f, 0.005f}}),
            0.0f);
    return out;
}

// ---- weapons ----

Sound PistolShot(Rng& rng) {
    // Read in the order of Shot: 0.45 s long, a 6 ms crack, a 50 ms body under 1800 Hz, a thump
    // falling from 170 to 60 Hz, a quiet tail and a drive of 2.
    return Gunshot(
        rng, {0.45f, 0.006f, 1.2f, 0.05f, 1800.0f, 2.4f, 170.0f, 60.0f, 0.035f, 0.7f, 0.18f, 0.25f, 2.0f});
}

// Against the pistol, the crack is shorter and the body brighter, but the thump goes down to 42 Hz
// and lasts more than twice as long.
Sound RifleShot(Rng& rng) {
    return Gunshot(rng,
                   {0.7f, 0.004f, 1.2f, 0.08f, 2600.0f, 2.5f, 130.0f, 42.0f, 0.08f, 1.1f, 0.3f, 0.35f, 2.5f});
}

// The lowest body cutoff of the guns, 1100 Hz, with the highest body gain, makes this a dull, wide
// blast instead of a crack.
Sound ShotgunShot(Rng& rng) {
    return Gunshot(rng,
                   {0.9f, 0.008f, 0.9f, 0.14f, 1100.0f, 3.4f, 110.0f, 45.0f, 0.08f, 1.1f, 0.38f, 0.5f, 3.0f});
}

Sound ReloadClick(Rng& rng) {
    // Magazine out, magazine seated: the second click lower and heavier.
    Sound out(kRate, 0.3f);
    // Pitch scales the ring's lowest partial of 1900 Hz: 1.1 gives 2090 Hz for the first click,
    // 0.75 gives 1425 Hz for the second.
    out.Mix(Click(rng, 0.08f, 1.1f, 0.8f), 0.0f, 0.7f);
    out.Mix(Click(rng, 0.1f, 0.75f, 1.0f), 0.14f, 1.0f);
    Sound knock = Thump(0.06f, 300.0f, 120.0f, 0.01f, 0.012f);
    // The knock shares the second click's offset of 0.14 s so that both are heard as one heavy
    // contact. Move them together.
    out.Mix(knock, 0.14f, 0.5f);
    Normalize(out, 0.8f);
    FadeOut(out, 0.02f);
    return out;
}

// One click at pitch 1.4, its lowest partial at 2660 Hz. Having no thump under it sets it apart
// from the reload.
Sound DryFire(Rng& rng) {
    Sound out = Click(rng, 0.12f, 1.4f, 1.2f);
    Normalize(out, 0.7f);
    FadeOut(out, 0.02f);
    return out;
}

Sound ShellCasing(Rng& rng) {
    // Brass landing: a bright ring, then two smaller bounces.
    Sound out(kRate, 0.45f);
    // The gaps shrink from 0.09 to 0.07 s as bounces do. The last ring ends at 0.16 + 0.25 = 0.41
    // s, inside the 0.45 s buffer; later bounces would need a longer one.
    const std::array<float, 3> at = {0.0f, 0.09f, 0.16f};
    const std::array<float, 3> gain = {1.0f, 0.45f, 0.2f};
    for (size_t k = 0; k < at.size(); ++k) {
        // One factor for the four partials of a bounce keeps their ratios, so it still sounds like
        // the same piece of brass, up to 3% higher or lower.
        float detune = rng.Uniform(0.97f, 1.03f);
        out.Mix(Ring(0.25f, {{3150 * detune, 0.6f, 0.05f},
                             {5050 * detune, 0.45f, 0.035f},
                             {7300 * detune, 0.3f, 0.02f},
                             {8900 * detune, 0.15f, 0.012f}}),
                at[k], gain[k]);
        Sound tick = Noise(rng, 0.01f, 0.001f);
        HighPass(tick, 4000.0f);
        out.Mix(tick, at[k], gain[k] * 0.5f);
    }
    Normalize(out, 0.6f);
    FadeOut(out, 0.05f);
    return out;
}

Sound BulletImpact(Rng& rng) {
    // Into concrete or dirt: a hard hit and a spray of grit.
    Sound out(kRate, 0.3f);
    Sound hit = Noise(rng, 0.08f, 0.008f);
    BandPass(hit, 1400.0f, 0.8f);
    out.Mix(hit, 0.0f, 2.0f);
    out.Mix(Thump(0.1f, 220.0f, 80.0f, 0.015f, 0.02f), 0.0f, 0.6f);
    // Each grain is a 2 ms burst at its own pitch. The latest starts at 0.2 s and is 0.02 s long,
    // so it ends before the final fade, and Decay makes late grains quieter so the spray dies
    // away.
    for (int k = 0; k < 14; ++k) {
        float when = rng.Uniform(0.005f, 0.2f);
        Sound grain = Noise(rng, 0.02f, 0.002f);
        BandPass(grain, rng.Uniform(2000.0f, 5000.0f), 2.0f);
        out.Mix(grain, when, rng.Uniform(0.3f, 0.9f) * Decay(when, 0.08f));
    }
    SoftClip(out, 1.5f);
    Normalize(out, 0.85f);
    FadeOut(out, 0.03f);
    return out;
}

Sound BulletImpactMetal(Rng& rng) {
    Sound out(kRate, 0.35f);
    Sound hit = Noise(rng, 0.05f, 0.004f);
    HighPass(hit, 2000.0f);
    out.Mix(hit, 0.0f, 1.0f);
    // Shifts the whole ring by up to 5% without changing the ratios between partials. It is drawn
    // after the hit's noise, so the length of that noise affects it too.
    float f = rng.Uniform(0.95f, 1.05f);
    out.Mix(Ring(0.35f, {{1650 * f, 0.5f, 0.09f},
                         {2710 * f, 0.4f, 0.06f},
                         {4180 * f, 0.3f, 0.04f},
                         {6020 * f, 0.2f, 0.02f}}),
            0.0f);
    Normalize(out, 0.8f);
    FadeOut(out, 0.04f);
    return out;
}

// One shot sound per gun of the shop: the lighter the gun, the shorter and brighter.
Sound SmgShot(Rng& rng) {
    return Gunshot(rng,
                   {0.32f, 0.004f, 1.3f, 0.035f, 2400.0f, 2.0f, 190.0f, 70.0f, 0.025f, 0.55f, 0.12f, 0.2f, 2.2f});
}

// Longer and darker than the rifle and the carbine, with its body cut at 2000 Hz against their
// 2600 and 3000 Hz, and a deeper thump.
Sound AssaultRifleShot(Rng& rng) {
    return Gunshot(rng,
                   {0.75f, 0.005f, 1.1f, 0.1f, 2000.0f, 2.8f, 115.0f, 38.0f, 0.09f, 1.2f, 0.32f, 0.4f, 2.8f});
}

// The shortest crack and the highest body cutoff of the guns; these two, more than the length,
// make it sound sharp.
Sound CarbineShot(Rng& rng) {
    return Gunshot(rng,
                   {0.6f, 0.0035f, 1.35f, 0.07f, 3000.0f, 2.3f, 140.0f, 48.0f, 0.07f, 1.0f, 0.26f, 0.3f, 2.4f});
}

// The longest shot, with the lowest thump and the hardest drive. Its tail tau of 0.6 s needs the
// 1.4 s buffer; a shorter one would cut the echo off while it is still strong.
Sound SniperShot(Rng& rng) {
    return Gunshot(rng,
                   {1.4f, 0.006f, 1.5f, 0.16f, 2200.0f, 3.2f, 95.0f, 30.0f, 0.14f, 1.4f, 0.6f, 0.55f, 3.2f});
}

Sound ShellInsert(Rng& rng) {
    // A shell pushed into the tube: a soft slide and a click.
    Sound out(kRate, 0.25f);
    Sound slide = Noise(rng, 0.08f, 0.03f);
    BandPass(slide, 2500.0f, 1.0f);
    out.Mix(slide, 0.0f, 0.5f);
    // The click starts at 0.07 s, just before the 0.08 s slide runs out, so the shell seats
    // without a gap.
    out.Mix(Click(rng, 0.1f, 0.9f, 0.9f), 0.07f, 1.0f);
    Normalize(out, 0.7f);
    FadeOut(out, 0.02f);
    return out;
}

Sound PumpAction(Rng& rng) {
    // Back and forward: two clacks a short way apart.
    Sound out(kRate, 0.45f);
    out.Mix(Click(rng, 0.12f, 0.6f, 1.2f), 0.0f, 1.0f);
    out.Mix(Thump(0.08f, 260.0f, 120.0f, 0.01f, 0.02f), 0.0f, 0.4f);
    // The second clack is pitched a little higher, its lowest partial at 1330 Hz against 1140 Hz,
    // and its thump is slightly stronger, so the forward stroke sounds like the one that locks.
    out.Mix(Click(rng, 0.12f, 0.7f, 1.3f), 0.2f, 1.0f);
    out.Mix(Thump(0.08f, 280.0f, 130.0f, 0.01f, 0.02f), 0.2f, 0.5f);
    Normalize(out, 0.8f);
    FadeOut(out, 0.03f);
    return out;
}

Sound AmmoPickup(Rng& rng) {
    // A box of rounds lifted: rattling brass.
    Sound out(kRate, 0.4f);
    for (int k = 0; k < 7; ++k) {
        // Clicks land at random and may overlap. The latest ends at 0.25 + 0.08 = 0.33 s, before
        // the fade begins at 0.35 s.
        float when = rng.Uniform(0.0f, 0.25f);
        out.Mix(Click(rng, 0.08f, rng.Uniform(1.2f, 1.8f), 0.6f), when, rng.Uniform(0.4f, 0.9f));
    }
    Normalize(out, 0.7f);
    FadeOut(out, 0.05f);
    return out;
}

Sound ImpactWood(Rng& rng) {
    // A dull knock and splinters.
    Sound out(kRate, 0.3f);
    // The knock is a pitched thump, 420 falling to 160 Hz, with no ringing partials, which is what
    // keeps wood apart from metal.
    out.Mix(Thump(0.15f, 420.0f, 160.0f, 0.01f, 0.03f), 0.0f, 1.0f);
    Sound hit = Noise(rng, 0.06f, 0.01f);
    BandPass(hit, 900.0f, 1.1f);
    out.Mix(hit, 0.0f, 1.2f);
    for (int k = 0; k < 6; ++k) {
        Sound chip = Noise(rng, 0.015f, 0.002f);
        BandPass(chip, rng.Uniform(1500.0f, 3500.0f), 2.0f);
        out.Mix(chip, rng.Uniform(0.01f, 0.12f), rng.Uniform(0.2f, 0.5f));
    }
    Normalize(out, 0.8f);
    FadeOut(out, 0.03f);
    return out;
}

Sound ImpactGlass(Rng& rng) {
    Sound out(kRate, 0.5f);
    Sound hit = Noise(rng, 0.04f, 0.004f);
    HighPass(hit, 3000.0f);
    out.Mix(hit, 0.0f, 1.0f);
    for (int k = 0; k < 12; ++k) {
        // Each shard is a pair of partials whose ratio of 1.47 is not a simple one, so the twelve
        // do not settle into a chord.
        float f = rng.Uniform(3500.0f, 9000.0f);
        out.Mix(Ring(0.2f, {{f, 0.3f, 0.03f}, {f * 1.47f, 0.15f, 0.02f}}), rng.Uniform(0.0f, 0.3f),
                rng.Uniform(0.3f, 0.8f));
    }
    Normalize(out, 0.75f);
    FadeOut(out, 0.05f);
    return out;
}

Sound ImpactWater(Rng& rng) {
    Sound out(kRate, 0.35f);
    Sound splash = Noise(rng, 0.3f, 0.07f);
    LowPass(splash, 1800.0f);
    out.Mix(splash, 0.0f, 1.0f);
    // The quick drop from 600 to 250 Hz gives the plop under the splash. Its glide of 5 ms is far
    // shorter than its 30 ms decay, so most of it sounds near the lower pitch.
    out.Mix(Thump(0.1f, 600.0f, 250.0f, 0.005f, 0.03f), 0.0f, 0.3f);
    Normalize(out, 0.7f);
    FadeOut(out, 0.05f);
    return out;
}

Sound ImpactFlesh(Rng& rng) {
    Sound out(kRate, 0.2f);
    Sound slap = Noise(rng, 0.08f, 0.015f);
    // Cutting above 900 Hz leaves no bright edge, so this stays duller than the hits on hard
    // materials.
    LowPass(slap, 900.0f);
    out.Mix(slap, 0.0f, 1.0f);
    out.Mix(Thump(0.12f, 180.0f, 70.0f, 0.005f, 0.03f), 0.0f, 0.8f);
    Normalize(out, 0.75f);
    FadeOut(out, 0.03f);
    return out;
}

Sound MeleeSwing(Rng& rng) {
    // The air moved by a quick swing.
    Sound out(kRate, 0.3f);
    Sound whoosh = Noise(rng, 0.3f, 0.2f);
    BandPass(whoosh, 700.0f, 0.7f);
    for (int i = 0; i < whoosh.Frames(); ++i) {
        float t = whoosh.Time(i);
        // Half a sine over 0.25 s lets the air swell and fade: nothing at 0, full at 0.125 s,
        // practically nothing from 0.25 s on. The min holds it there; without it the sine would
        // turn negative and the noise would come back.
        whoosh.samples[static_cast<size_t>(i)] *= std::sin(3.14159265f * std::min(1.0f, t / 0.25f));
    }
    out.Mix(whoosh, 0.0f, 1.0f);
    Normalize(out, 0.6f);
    FadeOut(out, 0.03f);
    return out;
}

Sound Explosion(Rng& rng) {
    Sound out(kRate, 2.2f);
    // The blast: broadband noise whose brightness falls away.
    Sound body(kRate, 2.2f);
    // Two one-pole filters in a row, worked by hand because the cutoff changes on each frame.
    // Their state carries from one frame to the next, so it must live outside the loop.
    float low = 0.0f, lower = 0.0f;
    for (int i = 0; i < body.Frames(); ++i) {
        float t = body.Time(i);
        float cutoff = 180.0f + 3200.0f * std::exp(-t / 0.18f);
        // The share of the distance to the input that a filter covers per frame. At the start the
        // cutoff is 3380 Hz and a is about 0.62; near the end it is 180 Hz and a about 0.05, so
        // only the rumble passes.
        float a = 1.0f - std::exp(-6.2831853f * cutoff / kRate);
        low += a * (rng.Noise() - low);
        lower += a * (low - lower);
        // Two decays added: a 0.05 s punch on top of a 0.55 s roar.
        body.samples[static_cast<size_t>(i)] = lower * (Decay(t, 0.55f) * 0.8f + Decay(t, 0.05f) * 0.6f);
    }
    out.Mix(body, 0.0f, 3.0f);
    // A rumble underneath.
    out.Mix(Thump(2.2f, 90.0f, 38.0f, 0.2f, 0.7f), 0.0f, 0.7f);
    // Debris crackling as it falls.
    for (int k = 0; k < 40; ++k) {
        // Multiplying two uniform values crowds the debris towards the start: times run from 0.05
        // to 1.35 s but average 0.05 + 1.3 * 0.25 = 0.375 s.
        float when = 0.05f + 1.3f * rng.Uniform(0.0f, 1.0f) * rng.Uniform(0.0f, 1.0f);
        Sound crackle = Noise(rng, 0.03f, 0.003f);
        BandPass(crackle, rng.Uniform(800.0f, 3500.0f), 1.5f);
        out.Mix(crackle, when, rng.Uniform(0.2f, 0.6f) * Decay(when, 0.6f));
    }
    SoftClip(out, 2.0f);
    Normalize(out, 0.85f);
    FadeOut(out, 0.3f);
    return out;
}

// A rocket leaving its tube: a hollow thump at the back and the hiss of the motor moving off.
Sound RocketLaunch(Rng& rng) {
    Sound out(kRate, 1.2f);
    out.Mix(Thump(0.4f, 160.0f, 55.0f, 0.05f, 0.12f), 0.0f, 0.9f);
    Sound pop = Noise(rng, 0.15f, 0.03f);
    BandPass(pop, 900.0f, 0.8f);
    out.Mix(pop, 0.0f, 0.8f);
    Sound hiss = Noise(rng, 1.2f, 0.5f);
    BandPass(hiss, 2400.0f, 0.6f);
    for (int i = 0; i < hiss.Frames(); ++i) {
        float t = hiss.Time(i);
        // The motor fades in over 80 ms, so that the thump and the pop are heard first and the
        // hiss seems to grow out of them.
        hiss.samples[static_cast<size_t>(i)] *= std::min(1.0f, t / 0.08f);
    }
    out.Mix(hiss, 0.02f, 0.5f);
    Normalize(out, 0.8f);
    FadeOut(out, 0.2f);
    return out;
}

// ---- vehicles and people ----

Sound EngineLoop(Rng& rng) {
    // Everything repeats a whole number of times in the loop's length, and the filters run around
    // the seam, so the loop has no click. Firing at 40 Hz: the game bends it with the pitch.
    const float seconds = 2.0f;
    // The firing rate and the rates derived from it must fit the length a whole number of times.
    // In 2 s, 40 Hz gives 80 strokes, the 20 Hz lope 40 and the 1 Hz breath 2; a rate such as 40.3
    // Hz would jump at the seam.
    const float firing = 40.0f;
    Sound out(kRate, seconds);
    // Random starting phases spread the 24 harmonics, 40 to 960 Hz, over the stroke. Starting
    // together, they would pile up into one sharp spike per stroke. They stay fixed for the loop,
    // since a changing phase would break the repeat.
    std::array<float, 24> phase{};
    for (float& p : phase)
        p = rng.Uniform(0.0f, 1.0f);
    for (int i = 0; i < out.Frames(); ++i) {
        float t = out.Time(i);
        float v = 0.0f;
        for (int k = 1; k <= 24; ++k)
            v += Sine(firing * k * t + phase[static_cast<size_t>(k - 1)]) /
                 std::pow(static_cast<float>(k), 0.9f);
        // Uneven cylinders: a lope at half the firing rate, and a slow breath of 1 Hz.
        float lope = 0.75f + 0.25f * Sine(firing * 0.5f * t);
        float breath = 0.9f + 0.1f * Sine(1.0f * t);
        out.samples[static_cast<size_t>(i)] = v * lope * breath;
    }
    Sound rumble(kRate, seconds);
    for (int i = 0; i < rumble.Frames(); ++i) {
        float t = rumble.Time(i);
        // Noise pulsed by each firing stroke.
        float stroke = std::pow(0.5f + 0.5f * Sine(firing * t), 4.0f);
        // The fourth power narrows the pulse: full at the sine's peak, 0.0625 where the sine
        // crosses zero, nothing at its trough. The noise itself need not repeat, as its
        // neighbouring values are unrelated anyway.
        rumble.samples[static_cast<size_t>(i)] = rng.Noise() * stroke;
    }
    LowPass(rumble, 500.0f, true);
    LowPass(rumble, 500.0f, true);
    // Two passes at 500 Hz leave little of the noise, hence the large gain.
    out.Mix(rumble, 0.0f, 6.0f);
    LowPass(out, 1800.0f, true);
    // No fade follows, as it would make a dip each time the loop comes round.
    Normalize(out, 0.7f);
    return out;
}

Sound Horn(Rng&) {
    // Two reedy tones a third apart, like a car's dual horn.
    Sound out(kRate, 0.8f);
    for (int i = 0; i < out.Frames(); ++i) {
        float t = out.Time(i);
        // Held for 0.68 s and released over 0.1 s, the envelope closes at 0.78 s, inside the 0.8 s
        // buffer, so no fade is needed. The saw at 830 Hz doubles the 415 Hz tone an octave up.
        float env = Adsr(t, 0.68f, 0.015f, 0.05f, 0.85f, 0.1f);
        float v =
            0.5f * Square(415.0f * t, 0.42f) + 0.5f * Square(523.0f * t, 0.38f) + 0.3f * Saw(830.0f * t);
        out.samples[static_cast<size_t>(i)] = v * env;
    }
    LowPass(out, 2400.0f);
    LowPass(out, 3200.0f);
    SoftClip(out, 1.6f);
    Normalize(out, 0.8f);
    return out;
}

Sound Footstep(Rng& rng) {
    // Heel then toe: two soft thuds with a little grit on top.
    Sound out(kRate, 0.22f);
    // Drawn once per step so that heel and toe land on the same ground; a new value for each would
    // sound like two surfaces.
    const float cutoff = rng.Uniform(350.0f, 650.0f);
    for (float at : {0.0f, rng.Uniform(0.03f, 0.05f)}) {
        Sound thud = Noise(rng, 0.12f, rng.Uniform(0.018f, 0.03f));
        LowPass(thud, cutoff);
        LowPass(thud, cutoff);
        // The exact comparison works because the first offset is the literal 0 and the second is
        // at least 0.03. It gives the heel full weight and the toe 0.6.
        out.Mix(thud, at, at == 0.0f ? 1.0f : 0.6f);
        Sound grit = Noise(rng, 0.05f, 0.008f);
        BandPass(grit, rng.Uniform(2000.0f, 3500.0f), 1.0f);
        out.Mix(grit, at, 0.12f);
    }
    out.Mix(Thump(0.1f, 120.0f, 60.0f, 0.01f, 0.02f), 0.0f, 0.25f);
    Normalize(out, 0.6f);
    FadeOut(out, 0.03f);
    return out;
}

// Pitches and formants are in Hz. Each gain belongs to the formant at the same index, and length
// also scales the pitch fall and the envelope in Grunt.
struct Voice {
    float pitchFrom, pitchTo;
    std::array<float, 3> formants;
    std::array<float, 3> gains;
    float length;
};

// A grunt: a buzzing glottal source whose pitch falls, shaped by vowel formants.
Sound Grunt(Rng& rng, const Voice& v) {
    Sound source(kRate, v.length);
    double phase = 0.0;
    for (int i = 0; i < source.Frames(); ++i) {
        float t = source.Time(i);
        // The fall is tied to the length, so a longer grunt falls more slowly. For PainLow the
        // time constant is 0.4 * 0.4 = 0.16 s, by which the pitch has gone from 150 to about 118
        // Hz.
        float hz = v.pitchTo + (v.pitchFrom - v.pitchTo) * std::exp(-t / (v.length * 0.4f));
        // A slight random wavering of the pitch on each frame roughens the voice, which would
        // otherwise buzz like a machine.
        hz *= 1.0f + 0.01f * rng.Noise();
        phase += hz / kRate;
        float f = static_cast<float>(phase - std::floor(phase));
        // Half a sine in the first 40% of each cycle, then silence: the short puff is rich in
        // harmonics for the formants to pick from.
        float pulse = f < 0.4f ? std::sin(3.14159265f * f / 0.4f) : 0.0f;
        float env = Adsr(t, v.length * 0.55f, 0.02f, 0.08f, 0.7f, v.length * 0.4f);
        source.samples[static_cast<size_t>(i)] = (pulse * 1.0f + rng.Noise() * 0.08f) * env;
    }
    // The pulses are one-sided, so they carry a constant offset; this removes it along with the
    // lowest rumble.
    HighPass(source, 80.0f);
    Sound out(kRate, v.length);
    for (size_t k = 0; k < 3; ++k) {
        // Each formant filters its own copy, as BandPass changes its argument in place. Run one
        // after another on a single buffer, the three bands would cancel most of each other out.
        Sound band = source;
        BandPass(band, v.formants[k], 6.0f);
        out.Mix(band, 0.0f, v.gains[k]);
    }
    SoftClip(out, 1.5f);
    Normalize(out, 0.75f);
    FadeOut(out, 0.05f);
    return out;
}

Sound PainLow(Rng& rng) {
    return Grunt(rng, {150.0f, 100.0f, {600.0f, 1050.0f, 2400.0f}, {1.0f, 0.6f, 0.2f}, 0.4f});
}

Sound PainHigh(Rng& rng) {
    return Grunt(rng, {210.0f, 150.0f, {800.0f, 1250.0f, 2600.0f}, {1.0f, 0.7f, 0.25f}, 0.35f});
}

// ---- interface and jingles ----

Sound UiClick(Rng& rng) {
    Sound out(kRate, 0.07f);
    double phase = 0.0;
    for (int i = 0; i < out.Frames(); ++i) {
        float t = out.Time(i);
        // Falls from 1300 towards 800 Hz with a time constant of 10 ms, so the click has a pitch
        // but no audible slide.
        phase += (800.0f + 500.0f * std::exp(-t / 0.01f)) / kRate;
        out.samples[static_cast<size_t>(i)] = Sine(phase) * Decay(t, 0.012f);
    }
    Sound tick = Noise(rng, 0.01f, 0.0008f);
    HighPass(tick, 3000.0f);
    out.Mix(tick, 0.0f, 0.3f);
    Normalize(out, 0.6f);
    FadeOut(out, 0.01f);
    return out;
}

// Start and length in seconds, the length without the release that the players add. Midi numbers
// count semitones, 60 being middle C, so adding 12 raises a note by an octave.
struct Note {
    float at, length;
    int midi;
};

// A chip-style instrument: pulse wave with a little vibrato on long notes.
void Play(Sound& out, const Note& n, float duty, float gain, bool wrap = false, float release = 0.04f) {
    // The buffer has room for the release after the note. With wrap set, whatever runs past the
    // end of `out` is carried round to its start.
    Sound s(kRate, n.length + release);
    const float hz = MidiHz(n.midi);
    double phase = 0.0;
    for (int i = 0; i < s.Frames(); ++i) {
        float t = s.Time(i);
        // Vibrato waits 0.15 s, so short notes stay plain. Because phase is summed, its sudden
        // start bends the pitch without a jump in the wave.
        float vibrato = t > 0.15f ? 1.0f + 0.006f * Sine(5.5f * t) : 1.0f;
        phase += hz * vibrato / kRate;
        s.samples[static_cast<size_t>(i)] =
            Square(phase, duty) * Adsr(t, n.length, 0.004f, 0.06f, 0.65f, release);
    }
    out.Mix(s, n.at, gain, wrap);
}

void PlayBass(Sound& out, const Note& n, float gain, bool wrap = false) {
    Sound s(kRate, n.length + 0.02f);
    const float hz = MidiHz(n.midi);
    for (int i = 0; i < s.Frames(); ++i) {
        float t = s.Time(i);
        // The pitch is steady, so the phase can be taken straight from the time, unlike in Play.
        s.samples[static_cast<size_t>(i)] = Triangle(hz * t) * Adsr(t, n.length, 0.003f, 0.05f, 0.8f, 0.02f);
    }
    out.Mix(s, n.at, gain, wrap);
}

// The length must cover the last note and its 0.12 s release. Achievement ends at 0.24 + 0.45 +
// 0.12 = 0.81 s in a buffer of 0.9 s.
Sound Jingle(const std::vector<Note>& lead, const std::vector<Note>& bass, float seconds) {
    Sound out(kRate, seconds);
    for (const Note& n : lead) {
        Play(out, n, 0.25f, 0.35f, false, 0.12f);
        // The same note an octave higher, much quieter and with a different pulse width, adds
        // sparkle without sounding like a second voice.
        Play(out, {n.at, n.length, n.midi + 12}, 0.5f, 0.08f, false, 0.12f);
    }
    for (const Note& n : bass)
        PlayBass(out, n, 0.4f);
    LowPass(out, 6000.0f);
    Normalize(out, 0.75f);
    FadeOut(out, 0.1f);
    return out;
}

Sound Achievement(Rng&) {
    return Jingle({{0.0f, 0.08f, 72}, {0.08f, 0.08f, 76}, {0.16f, 0.08f, 79}, {0.24f, 0.45f, 84}},
                  {{0.24f, 0.45f, 60}}, 0.9f);
}

// The last two lead notes share a start, so the climb ends on a chord of C and G above a low C.
Sound LevelComplete(Rng&) {
    return Jingle({{0.0f, 0.14f, 67},
                   {0.15f, 0.14f, 72},
                   {0.3f, 0.14f, 76},
                   {0.45f, 0.3f, 79},
                   {0.8f, 0.12f, 76},
                   {0.95f, 1.0f, 84},
                   {0.95f, 1.0f, 79}},
                  {{0.0f, 0.4f, 48}, {0.45f, 0.4f, 55}, {0.95f, 1.0f, 48}}, 2.3f);
}

Sound LevelFailed(Rng&) {
    // Falling, sad brass-like steps ending on a wobbling low note.
    Sound out(kRate, 2.0f);
    const std::array<Note, 4> notes = {Note{0.0f, 0.3f, 67}, Note{0.35f, 0.3f, 66}, Note{0.7f, 0.3f, 65},
                                       Note{1.05f, 0.75f, 64}};
    for (const Note& n : notes) {
        Sound s(kRate, n.length + 0.1f);
        // The notes are written an octave above where they sound: 67 plays as 55, and each step
        // falls one semitone.
        const float hz = MidiHz(n.midi - 12);
        double phase = 0.0;
        for (int i = 0; i < s.Frames(); ++i) {
            float t = s.Time(i);
            // Only the last note is longer than 0.5 s, so it alone wobbles. The depth grows to 2%
            // over a third of a second.
            float wobble = n.length > 0.5f ? 1.0f + 0.02f * Sine(6.0f * t) * std::min(1.0f, t * 3.0f) : 1.0f;
            phase += hz * wobble / kRate;
            s.samples[static_cast<size_t>(i)] = Saw(phase) * Adsr(t, n.length, 0.03f, 0.1f, 0.75f, 0.1f);
        }
        LowPass(s, 1200.0f);
        LowPass(s, 1600.0f);
        out.Mix(s, n.at);
    }
    Normalize(out, 0.75f);
    FadeOut(out, 0.1f);
    return out;
}

// The last beep is a fifth higher, 88 against 81, and ends with its release at 1.23 s, before the
// fade starts at 1.25 s.
Sound TimesUp(Rng&) {
    // Beep, beep, beep, beeeep.
    Sound out(kRate, 1.3f);
    for (Note n :
         {Note{0.0f, 0.12f, 81}, Note{0.25f, 0.12f, 81}, Note{0.5f, 0.12f, 81}, Note{0.75f, 0.45f, 88}})
        Play(out, n, 0.5f, 0.5f, false, 0.03f);
    LowPass(out, 5000.0f);
    Normalize(out, 0.7f);
    FadeOut(out, 0.05f);
    return out;
}

Sound LevelCompleteAlt(Rng&) {
    // A shorter, brighter cadence so that level ends do not always sound the same.
    return Jingle({{0.0f, 0.12f, 72},
                   {0.12f, 0.12f, 76},
                   {0.24f, 0.12f, 79},
                   {0.36f, 0.12f, 84},
                   {0.5f, 0.2f, 83},
                   {0.72f, 0.9f, 84},
                   {0.72f, 0.9f, 88}},
                  {{0.0f, 0.45f, 48}, {0.5f, 0.2f, 55}, {0.72f, 0.9f, 48}}, 1.9f);
}

Sound IndicatorTick(Rng&) {
    // Relay tick and tock, one pair per blink (40 frames at 60 a second); loops.
    const float seconds = 40.0f / 60.0f;
    Sound out(kRate, seconds);
    auto click = [](float hz, float tau) {
        Sound c = Ring(0.05f, {{hz, 1.0f, tau}, {hz * 2.7f, 0.5f, tau * 0.5f}});
        HighPass(c, 800.0f);
        return c;
    };
    // Tock follows half a loop after tick, so the spacing is even across the repeat. Each ring
    // lasts 0.05 s, which leaves silence at the seam.
    out.Mix(click(1900.0f, 0.004f), 0.0f);
    out.Mix(click(1500.0f, 0.005f), seconds * 0.5f, 0.8f);
    Normalize(out, 0.5f);
    return out;
}

Sound WalkLoop(Rng& rng) {
    // Two steps a second on pavement, as a loop; the game bends it with the pitch at speed.
    Sound out(kRate, 1.0f);
    // Two separate calls draw different random values, so left and right differ. Steps last 0.22 s
    // and start at 0 and 0.5 s; the second ends at 0.72 s, well before the seam.
    out.Mix(Footstep(rng), 0.0f);
    out.Mix(Footstep(rng), 0.5f, 0.9f);
    Normalize(out, 0.55f);
    return out;
}

// ---- menu music ----

Sound MenuMusic(Rng& rng) {
    // 8 bars at 126 beats a minute: a sixteenth is exactly 2625 samples, so the loop is whole.
    // Chords: C Am F G | C Am F-G G. Every voice wraps round the seam and the final filter runs
    // around it too, so the loop joins without a click.
    const float step = 2625.0f / kRate;
    // 128 sixteenths of 2625 frames make 336000 frames, about 15.2 s.
    const int steps = 8 * 16;
    Sound out(kRate, steps * step);
    // Bars and sixteenths both count from 0: bar 2, sixteenth 4 is step 36, about 4.29 s.
    auto at = [&](int bar, int sixteenth) { return (bar * 16 + sixteenth) * step; };

    // Start and length are in sixteenths, so a quarter note is 4.
    struct Melody {
        int bar, at, length, midi;
    };
    const std::vector<Melody> melody = {
        {0, 0, 2, 76},  {0, 2, 2, 79},  {0, 4, 3, 84},  {0, 7, 1, 83},  {0, 8, 2, 81},  {0, 10, 2, 79},
        {0, 12, 4, 76}, {1, 0, 2, 72},  {1, 2, 2, 76},  {1, 4, 4, 81},  {1, 8, 2, 79},  {1, 10, 2, 76},
        {1, 12, 2, 72}, {1, 14, 2, 74}, {2, 0, 2, 77},  {2, 2, 2, 81},  {2, 4, 3, 84},  {2, 7, 1, 81},
        {2, 8, 2, 79},  {2, 10, 2, 77}, {2, 12, 2, 76}, {2, 14, 2, 77}, {3, 0, 4, 79},  {3, 4, 2, 74},
        {3, 6, 2, 71},  {3, 8, 2, 74},  {3, 10, 2, 79}, {3, 12, 4, 83}, {4, 0, 2, 84},  {4, 2, 1, 83},
        {4, 3, 1, 81},  {4, 4, 4, 79},  {4, 8, 2, 76},  {4, 10, 2, 79}, {4, 12, 4, 84}, {5, 0, 3, 81},
        {5, 3, 1, 79},  {5, 4, 4, 76},  {5, 8, 2, 72},  {5, 10, 2, 76}, {5, 12, 2, 81}, {5, 14, 2, 83},
        {6, 0, 2, 84},  {6, 2, 2, 81},  {6, 4, 4, 77},  {6, 8, 2, 79},  {6, 10, 2, 83}, {6, 12, 4, 86},
        {7, 0, 4, 84},  {7, 4, 4, 83},  {7, 8, 2, 79},  {7, 10, 2, 77}, {7, 12, 2, 74}, {7, 14, 2, 71},
    };
    // Playing 92% of the written length leaves a small gap between notes. The last one ends 127.84
    // steps in and its release runs about 0.02 s past the seam, which is why wrap is set.
    for (const Melody& m : melody)
        Play(out, {at(m.bar, m.at), m.length * step * 0.92f, m.midi}, 0.25f, 0.2f, true);

    // Chords per half bar, as roots and the tones the arpeggio cycles through.
    struct Chord {
        int root;
        std::array<int, 3> tones;
    };
    // The tones are arranged to lie close together from chord to chord, so the arpeggio moves
    // little while the bass root leaps.
    const Chord C{48, {60, 64, 67}}, Am{45, {57, 60, 64}}, F{41, {57, 60, 65}}, G{43, {55, 59, 62}};
    const std::array<Chord, 16> halves = {C, C, Am, Am, F, F, G, G, C, C, Am, Am, F, G, G, G};
    for (int h = 0; h < 16; ++h) {
        const Chord& c = halves[static_cast<size_t>(h)];
        // Eight sixteenths over three tones run 0 1 2 0 1 2 0 1 and start afresh at each half bar,
        // which gives an uneven accent.
        for (int k = 0; k < 8; ++k) {
            float when = (h * 8 + k) * step;
            Play(out, {when, step * 0.7f, c.tones[static_cast<size_t>(k % 3)] + 12}, 0.125f, 0.06f, true,
                 0.02f);
        }
        // Bass in eighths: root, root, fifth, octave.
        const std::array<int, 4> pattern = {0, 0, 7, 12};
        // Over C this plays 48, 48, 55, 60. Each note fills 1.6 of its 2 steps, so the repeated
        // root is heard twice.
        for (int k = 0; k < 4; ++k)
            PlayBass(out, {(h * 8 + k * 2) * step, step * 1.6f, c.root + pattern[static_cast<size_t>(k)]},
                     0.32f, true);
    }

    // Drums: kick on 1 and 3 (and a push before bar ends), snare on 2 and 4, quiet hats on the off-beats.
    Sound kick = Thump(0.2f, 160.0f, 48.0f, 0.02f, 0.07f);
    // Each drum is rendered once and mixed in many times, so its hits are identical. Snare and hat
    // noise are the only random parts of the tune.
    Sound snare = Noise(rng, 0.18f, 0.045f);
    HighPass(snare, 1200.0f);
    snare.Mix(Thump(0.1f, 240.0f, 180.0f, 0.02f, 0.03f), 0.0f, 0.5f);
    Sound hat = Noise(rng, 0.05f, 0.008f);
    HighPass(hat, 6000.0f);
    for (int bar = 0; bar < 8; ++bar) {
        out.Mix(kick, at(bar, 0), 0.45f, true);
        out.Mix(kick, at(bar, 8), 0.45f, true);
        if (bar % 2 == 1) out.Mix(kick, at(bar, 14), 0.3f, true);
        out.Mix(snare, at(bar, 4), 0.22f, true);
        out.Mix(snare, at(bar, 12), 0.22f, true);
        for (int k = 2; k < 16; k += 4)
            out.Mix(hat, at(bar, k), 0.07f, true);
    }
    LowPass(out, 7000.0f, true);
    Normalize(out, 0.8f);
    return out;
}

} // namespace

// Placed outside the unnamed namespace, so unlike the other recipes it can be called from other
// files as well as through the table.
Sound HelicopterLoop(Rng& rng) {
    // A seamless 2 s loop: every rhythm repeats a whole number of times in it and the filters run
    // round the seam. The main rotor's four blades slap 20 times a second, the tail rotor buzzes
    // above them and the turbine whines over both.
    const float seconds = 2.0f;
    // In 2 s these make 40, 192 and 3500 whole cycles. New values must keep that, including the
    // half slap rate used below, or the loop will click.
    const float slaps = 20.0f, tail = 96.0f, whine = 1750.0f;
    Sound chop(kRate, seconds);
    for (int i = 0; i < chop.Frames(); ++i) {
        float t = chop.Time(i);
        // The sixth power makes each slap short, 1/64 where the sine crosses zero. The 0.15 added
        // next keeps some wind between slaps.
        float pulse = std::pow(0.5f + 0.5f * Sine(slaps * t), 6.0f);
        chop.samples[static_cast<size_t>(i)] = rng.Noise() * (0.15f + pulse);
    }
    LowPass(chop, 420.0f, true);
    LowPass(chop, 420.0f, true);
    Sound out(kRate, seconds);
    out.Mix(chop, 0.0f, 5.0f);
    for (int i = 0; i < out.Frames(); ++i) {
        float t = out.Time(i);
        float thud = Sine(slaps * t) * 0.25f;
        float buzz = Saw(tail * t) * 0.06f * (0.7f + 0.3f * Sine(slaps * 0.5f * t));
        float turbine = Sine(whine * t) * 0.02f + Sine(whine * 2.0f * t) * 0.008f;
        // The chop is already in the buffer, so the tones are added to it. Their gains are small
        // because they are pure tones beside filtered noise.
        out.samples[static_cast<size_t>(i)] += thud + buzz + turbine;
    }
    LowPass(out, 2400.0f, true);
    Normalize(out, 0.7f);
    return out;
}

const std::vector<Recipe>& Recipes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The four footsteps share one function and differ only through the state of the Rng
    // they are given.
    static const std::vector<Recipe> recipes = {
        {"pistol_shot.wav", "pistol shot", PistolShot},
        {"rifle_shot.wav", "rifle shot", RifleShot},
        {"shotgun_shot.wav", "shotgun shot", ShotgunShot},
        {"reload_click.wav", "magazine out and in", ReloadClick},
        {"dry_fire.wav", "trigger on an empty gun", DryFire},
        {"shell_casing.wav", "brass casing landing", ShellCasing},
        {"bullet_impact.wav", "bullet into concrete or dirt", BulletImpact},
        {"bullet_impact_metal.wav", "bullet into metal", BulletImpactMetal},
        {"explosion.wav", "explosion", Explosion},
        {"engine_loop.wav", "vehicle engine, seamless 2 s loop", EngineLoop},
        {"horn.wav", "vehicle horn", Horn},
        {"footstep_1.wav", "footstep", Footstep},
        {"footstep_2.wav", "footstep", Footstep},
        {"footstep_3.wav", "footstep", Footstep},
        {"footstep_4.wav", "footstep", Footstep},
        {"pain_low.wav", "pain grunt, low", PainLow},
        {"pain_high.wav", "pain grunt, high", PainHigh},
        {"ui_click.wav", "button click", UiClick},
        {"achievement.wav", "task completed jingle", Achievement},
        {"level_complete.wav", "level complete fanfare", LevelComplete},
        {"level_failed.wav", "level failed", LevelFailed},
        {"times_up.wav", "time's up beeps", TimesUp},
        {"menu_music_loop.wav", "menu music, seamless 8-bar loop", MenuMusic},
        {"level_complete_2.wav", "level complete fanfare, short", LevelCompleteAlt},
        {"indicator_tick.wav", "turn indicator relay, loop of one blink", IndicatorTick},
        {"walk_loop.wav", "walking on pavement, loop of two steps", WalkLoop},
        {"smg_shot.wav", "MP5 shot", SmgShot},
        {"ak47_shot.wav", "AK-47 shot", AssaultRifleShot},
        {"m4_shot.wav", "M4 carbine shot", CarbineShot},
        {"sniper_shot.wav", "sniper rifle shot", SniperShot},
        {"shell_insert.wav", "a shell pushed into the shotgun's tube", ShellInsert},
        {"shotgun_pump.wav", "the shotgun's pump, back and forward", PumpAction},
        {"ammo_pickup.wav", "a box of rounds picked up", AmmoPickup},
        {"impact_wood.wav", "bullet into wood", ImpactWood},
        {"impact_glass.wav", "bullet into glass", ImpactGlass},
        {"impact_water.wav", "bullet into water", ImpactWater},
        {"impact_flesh.wav", "bullet into a body", ImpactFlesh},
        {"melee_swing.wav", "a quick swing", MeleeSwing},
        {"rocket_launch.wav", "a rocket leaving the launcher", RocketLaunch},
        {"helicopter_loop.wav", "helicopter rotors and turbine, seamless 2 s loop", HelicopterLoop},
    };
    return recipes;
}

} // namespace sfx
