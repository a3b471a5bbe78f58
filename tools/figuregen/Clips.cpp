/*
 * Builds the fixed set of keyframed clips that the figures share, as plain data in degrees and
 * metres. Make assembles each clip from tracks, either written out key by key through Rot and Pos
 * or generated by Swing, Hold and Gait. StandardClips runs Make on its first call and returns the
 * same list afterwards. Part names, the pelvis's rest height and the order of the list tie this
 * code to Build and FigureTemplate.
 */
#include "Clips.h"

#include <cmath>

namespace figures {

namespace {

using V = engine::Vector3;

// Limbs hang down; a negative pitch swings one forward, a positive one back. Knees bend back,
// elbows forward.
constexpr float Forward = -1.0f;

const V kPelvis{0, 0.98f, 0};

// The name must match a Part in Build letter for letter, since PathOf gives an empty path for a
// name it does not find.
Track Rot(std::string part, std::vector<Key> keys) { return {std::move(part), false, std::move(keys)}; }
Track Pos(std::vector<Key> keys) { return {"Pelvis", true, std::move(keys)}; }
V Pitch(float degrees) { return {degrees, 0, 0}; }

// A swing that repeats over `length`: `amplitude` degrees either side of `centre`, starting at
// `phase` (0..1 of the cycle); four keys a cycle and the first repeated at the end.
Track Swing(std::string part, float length, float centre, float amplitude, float phase) {
    std::vector<Key> keys;
    for (int i = 0; i <= 4; ++i) {
        const float t = length * i / 4.0f;
        // Quarter steps land on the sine's zeros and peaks. The left arm in idle, with centre 0,
        // amplitude 2 and phase 0.25, gets 2, 0, -2, 0, 2. The fifth key equals the first, so the
        // loop closes without a jump.
        const float a = std::sin(2.0f * engine::Mathf::PI * (i / 4.0f + phase));
        keys.push_back({t, Pitch(centre + amplitude * a)});
    }
    return Rot(std::move(part), std::move(keys));
}

Track Hold(std::string part, V value) { return Rot(std::move(part), {{0, value}}); }

Clip Gait(std::string name, float length, float legs, float knees, float arms, float elbows, float lean) {
    Clip c{std::move(name), "Loop", length, {}};
    // The legs run half a cycle apart, and each arm shares its phase with the opposite leg. A
    // knee's centre and amplitude are both half of `knees`, so it never bends past straight: in
    // walk the left one goes 35, 17.5, 0, 17.5, 35. The torso rises from its joint instead of
    // hanging, so a positive pitch tips its top forward.
    c.tracks = {
        Swing("Upper Leg L", length, 0, Forward * legs, 0.0f),
        Swing("Upper Leg R", length, 0, Forward * legs, 0.5f),
        Swing("Lower Leg L", length, knees * 0.5f, knees * 0.5f, 0.25f),
        Swing("Lower Leg R", length, knees * 0.5f, knees * 0.5f, 0.75f),
        Swing("Upper Arm L", length, 0, Forward * arms, 0.5f),
        Swing("Upper Arm R", length, 0, Forward * arms, 0.0f),
        Hold("Lower Arm L", Pitch(Forward * elbows)),
        Hold("Lower Arm R", Pitch(Forward * elbows)),
        Hold("Torso", Pitch(Forward * -lean)),
    };
    return c;
}

std::vector<Clip> Make() {
    std::vector<Clip> clips;
    // Idle must stay first: FigureTemplate makes the first clip the one that plays automatically.
    clips.push_back({"idle", "Loop", 3.0f,
                     {Swing("Torso", 3.0f, 0, 1.5f, 0), Swing("Upper Arm L", 3.0f, 0, 2.0f, 0.25f),
                      Swing("Upper Arm R", 3.0f, 0, 2.0f, 0.75f), Swing("Head", 3.0f, 0, 2.0f, 0.5f)}});
    clips.push_back(Gait("walk", 1.0f, 25, 35, 20, 10, 2));
    clips.push_back(Gait("run", 0.66f, 45, 80, 40, 75, 12));
    // Crouched: hips low, thighs forward, knees bent, weight over the feet.
    clips.push_back({"crouch", "ClampForever", 0.25f,
                     {Pos({{0, kPelvis}, {0.25f, kPelvis - V{0, 0.38f, 0}}}),
                      Rot("Upper Leg L", {{0, {}}, {0.25f, Pitch(Forward * 75)}}),
                      Rot("Upper Leg R", {{0, {}}, {0.25f, Pitch(Forward * 65)}}),
                      Rot("Lower Leg L", {{0, {}}, {0.25f, Pitch(105)}}),
                      Rot("Lower Leg R", {{0, {}}, {0.25f, Pitch(95)}}),
                      Rot("Torso", {{0, {}}, {0.25f, Pitch(Forward * -20)}})}});
    // Flat on the front, arms reaching ahead.
    const V lying = Pitch(Forward * -90);
    // Every other part descends from the pelvis, so turning it by 90 degrees lays the whole body
    // face down. The arms, turned 165 degrees from hanging, point almost straight past the head,
    // which is ahead once the body lies flat.
    clips.push_back({"prone", "ClampForever", 0.4f,
                     {Pos({{0, kPelvis}, {0.4f, V{0, 0.14f, 0}}}), Rot("Pelvis", {{0, {}}, {0.4f, lying}}),
                      Hold("Upper Arm L", Pitch(Forward * 165)), Hold("Upper Arm R", Pitch(Forward * 165)),
                      Hold("Lower Arm L", Pitch(Forward * 20)), Hold("Lower Arm R", Pitch(Forward * 20)),
                      Hold("Head", Pitch(Forward * -60))}});
    // Each track peaks at 0.2 s and is back at rest at 0.8 s, the clip's full length.
    clips.push_back({"jump", "Once", 0.8f,
                     {Rot("Upper Leg L", {{0, {}}, {0.2f, Pitch(Forward * 45)}, {0.8f, {}}}),
                      Rot("Upper Leg R", {{0, {}}, {0.2f, Pitch(Forward * 30)}, {0.8f, {}}}),
                      Rot("Lower Leg L", {{0, {}}, {0.2f, Pitch(70)}, {0.8f, {}}}),
                      Rot("Lower Leg R", {{0, {}}, {0.2f, Pitch(55)}, {0.8f, {}}}),
                      Rot("Upper Arm L", {{0, {}}, {0.2f, Pitch(Forward * 150)}, {0.8f, {}}}),
                      Rot("Upper Arm R", {{0, {}}, {0.2f, Pitch(Forward * 150)}, {0.8f, {}}})}});
    // A two-handed gun at the shoulder.
    clips.push_back({"aim", "ClampForever", 0.2f,
                     {Rot("Upper Arm R", {{0, {}}, {0.2f, Pitch(Forward * 85)}}),
                      Rot("Upper Arm L", {{0, {}}, {0.2f, V{Forward * 80, 0, -35}}}),
                      Rot("Lower Arm L", {{0, {}}, {0.2f, Pitch(Forward * 20)}}),
                      Rot("Head", {{0, {}}, {0.2f, Pitch(Forward * -5)}})}});
    // Something held in front with both hands (the money bag).
    clips.push_back({"carry", "Loop", 1.0f,
                     {Hold("Upper Arm L", Pitch(Forward * 35)), Hold("Upper Arm R", Pitch(Forward * 35)),
                      Hold("Lower Arm L", Pitch(Forward * 55)), Hold("Lower Arm R", Pitch(Forward * 55)),
                      Swing("Upper Leg L", 1.0f, 0, Forward * 20, 0.0f), Swing("Upper Leg R", 1.0f, 0, Forward * 20, 0.5f),
                      Swing("Lower Leg L", 1.0f, 15, 15, 0.25f), Swing("Lower Leg R", 1.0f, 15, 15, 0.75f)}});
    clips.push_back({"hands up", "ClampForever", 0.3f,
                     {Rot("Upper Arm L", {{0, {}}, {0.3f, V{Forward * 170, 0, -10}}}),
                      Rot("Upper Arm R", {{0, {}}, {0.3f, V{Forward * 170, 0, 10}}}),
                      Rot("Lower Arm L", {{0, {}}, {0.3f, Pitch(Forward * 15)}}),
                      Rot("Lower Arm R", {{0, {}}, {0.3f, Pitch(Forward * 15)}})}});
    // Thigh and knee pitches cancel, -90 + 90 = 0, so the thighs lie level and the shins stay
    // upright. The hips drop by roughly a thigh's length to suit, from 0.98 to 0.51 m.
    clips.push_back({"sit", "ClampForever", 0.5f,
                     {Pos({{0, kPelvis}, {0.5f, kPelvis - V{0, 0.47f, 0}}}),
                      Rot("Upper Leg L", {{0, {}}, {0.5f, Pitch(Forward * 90)}}),
                      Rot("Upper Leg R", {{0, {}}, {0.5f, Pitch(Forward * 90)}}),
                      Rot("Lower Leg L", {{0, {}}, {0.5f, Pitch(90)}}),
                      Rot("Lower Leg R", {{0, {}}, {0.5f, Pitch(90)}}),
                      Rot("Upper Arm L", {{0, {}}, {0.5f, Pitch(Forward * 20)}}),
                      Rot("Upper Arm R", {{0, {}}, {0.5f, Pitch(Forward * 20)}})}});
    // From lying on the front to standing.
    clips.push_back({"get up", "Once", 1.4f,
                     {Pos({{0, V{0, 0.14f, 0}}, {0.6f, kPelvis - V{0, 0.45f, 0}}, {1.4f, kPelvis}}),
                      Rot("Pelvis", {{0, lying}, {0.6f, Pitch(Forward * -30)}, {1.4f, {}}}),
                      Rot("Upper Leg L", {{0, {}}, {0.6f, Pitch(Forward * 90)}, {1.4f, {}}}),
                      Rot("Lower Leg L", {{0, {}}, {0.6f, Pitch(110)}, {1.4f, {}}}),
                      Rot("Upper Leg R", {{0, {}}, {0.6f, Pitch(Forward * 40)}, {1.4f, {}}}),
                      Rot("Lower Leg R", {{0, {}}, {0.6f, Pitch(60)}, {1.4f, {}}}),
                      Rot("Upper Arm L", {{0, Pitch(Forward * 165)}, {0.6f, Pitch(Forward * 30)}, {1.4f, {}}}),
                      Rot("Upper Arm R", {{0, Pitch(Forward * 165)}, {0.6f, Pitch(Forward * 30)}, {1.4f, {}}})}});
    // Flailing in the air.
    clips.push_back({"fall", "Loop", 0.5f,
                     {Swing("Upper Arm L", 0.5f, Forward * 150, 25, 0.0f), Swing("Upper Arm R", 0.5f, Forward * 150, 25, 0.5f),
                      Swing("Upper Leg L", 0.5f, Forward * 20, 20, 0.5f), Swing("Upper Leg R", 0.5f, Forward * 20, 20, 0.0f),
                      Hold("Lower Leg L", Pitch(30)), Hold("Lower Leg R", Pitch(45))}});
    return clips;
}

} // namespace

const std::vector<Clip>& StandardClips() {
    static const std::vector<Clip> clips = Make();
    return clips;
}

std::string FileStem(const std::string& name) {
    std::string s = name;
    // The clip files and the paths in the templates both get their names here, so they agree. Two
    // clip names differing only in space against dash would share one file.
    for (char& c : s)
        if (c == ' ') c = '-';
    return s;
}

} // namespace figures
