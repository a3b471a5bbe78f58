/*
 * Checks scene props by moving simple bodies into them or stepping them and reading the result:
 * doors, floating bodies, a quad bike, rotor blades, a wall that stops the player and a climbing
 * trigger. The fixture names the layers first, and Object and Walker then place bodies on them,
 * since doors and walls decide by layer. Door tests use MakeDoor, whose one-second swing sets how
 * long they have to step. Several groups are parameterised, so one scenario runs for bodies that
 * are let through and for bodies that are not.
 */
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Text.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/PlayerController.h"
#include "game/world/props/DoorController.h"
#include "game/world/props/PathRestrictor.h"
#include "game/world/props/QuadBikeAnimController.h"
#include "game/world/props/TankFloater.h"
#include "game/world/props/WaterMovement.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The fixture gives names to four of these numbers before a test adds any component, so a lookup
// by layer name works from the start. A crate stands on the default layer, which gets no name
// here.
constexpr int kPlayer = 8, kPlayerBody = 11, kNpcs = 13, kCivilian = 15, kDefault = 0;

class PropsTest : public ::testing::Test {
protected:
    Engine engine;

    PropsTest() {
        engine.SetLayerName(kPlayer, "Player");
        engine.SetLayerName(kPlayerBody, "PlayerBody");
        engine.SetLayerName(kNpcs, "NPCs");
        engine.SetLayerName(kCivilian, "Civilian");
    }
    void Step(int frames = 1) { engine.RunFrames(frames, 0.02); }

    GameObject* Object(const std::string& name, Vector3 pos, int layer = kDefault) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(pos);
        o->SetLayer(layer);
        return o;
    }
    // A kinematic ball that walks where it is put, as characters do.
    Rigidbody* Walker(const std::string& name, Vector3 pos, int layer) {
        GameObject* o = Object(name, pos, layer);
        o->AddComponent<SphereCollider>()->SetRadius(0.4f);
        auto* rb = o->AddComponent<Rigidbody>();
        // Gravity and contacts don't move a kinematic body, so the walker stays exactly where a
        // test puts it.
        rb->SetIsKinematic(true);
        return rb;
    }
};

// A door at the origin: a trigger volume, and a one-second swing of its leaf to 90 degrees.
struct Door {
    GameObject* root;
    GameObject* leaf;
    game::DoorController* door;
    // Read from the leaf because the clip turns that child and leaves the root, with its trigger,
    // in place.
    float LeafYaw() const { return leaf->transform().localEulerAngles().y; }
};

Door MakeDoor(bool withAnimation = true) {
    GameObject* root = GameObject::Create("Door");
    auto* trigger = root->AddComponent<BoxCollider>();
    // Reaches 1.5 units from the origin each way, so walkers waiting at z = -8 or 8 are well
    // outside.
    trigger->SetSize({3, 3, 3});
    trigger->SetIsTrigger(true);
    GameObject* leaf = GameObject::Create("Leaf", &root->transform());
    if (withAnimation) {
        auto clip = std::make_shared<AnimationClip>();
        // The clip has to carry the name that the door controller uses for its opening state, or
        // the controller would not find it.
        clip->name = game::DoorController::OpenState;
        clip->wrapMode = WrapMode::Once;
        // The track is bound to the child by name, so this must match the name given to the leaf
        // above.
        auto& t = clip->AddTrack(AnimationTrack::Kind::Rotation, "Leaf");
        t.curves[1].AddKey(0, 0);
        t.curves[1].AddKey(1, 90);
        clip->RecalculateLength();
        auto* anim = root->AddComponent<Animation>();
        // Otherwise the swing could start by itself, before anyone has entered the trigger.
        anim->playAutomatically = false;
        anim->AddClip(clip);
    }
    // The controller is added last, when the trigger and the animation are already on the object.
    return {root, leaf, root->AddComponent<game::DoorController>(), };
}

struct DoorCase {
    const char* name;
    int layer;
    bool opens;
};
void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.name; }

class DoorOpensFor : public PropsTest, public ::testing::WithParamInterface<DoorCase> {};

// Two frames outside the trigger come first, so the move to the origin counts as entering it.
// Sixty frames make 1.2 s, a little more than the one-second swing, both for opening and for
// closing. For the crate the door stays at 0 throughout.
TEST_P(DoorOpensFor, AWalkerThroughItsTriggerAndClosesBehindThem) {
    Door d = MakeDoor();
    Rigidbody* walker = Walker("Walker", {0, 0, -8}, GetParam().layer);
    Step(2);
    walker->transform().SetPosition({0, 0, 0});
    Step(60);
    EXPECT_EQ(d.door->isDoorOpen, GetParam().opens);
    EXPECT_NEAR(d.LeafYaw(), GetParam().opens ? 90.0f : 0.0f, 0.5f);
    walker->transform().SetPosition({0, 0, 8});
    Step(60);
    EXPECT_FALSE(d.door->isDoorOpen);
    EXPECT_NEAR(d.LeafYaw(), 0.0f, 0.5f) << "the swing runs back to shut";
}

INSTANTIATE_TEST_SUITE_P(Layers, DoorOpensFor,
                         ::testing::Values(DoorCase{"BankMan", kPlayer, true}, DoorCase{"Robber", kNpcs, true},
                                           DoorCase{"Civilian", kCivilian, true},
                                           DoorCase{"Crate", kDefault, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The roster's player in play walks into the door, with a robber beside them.
struct PlayerDoorCase {
    const char* name;
    // Who is playing according to the roster, which is separate from the layer of the body that
    // walks in.
    game::PlayerName player;
    int bodyLayer; // the shooter's own body has a layer of its own
    bool opens;
    const char* told; // the objective panel's text, "" when the panel stays shut
};
void PrintTo(const PlayerDoorCase& c, std::ostream* os) { *os << c.name; }

class DoorForThePlayerInPlay : public PropsTest, public ::testing::WithParamInterface<PlayerDoorCase> {};

TEST_P(DoorForThePlayerInPlay, OpensOrIsLockedWithTheReason) {
    const PlayerDoorCase& c = GetParam();
    GameObject* rosterObject = Object("Players", {});
    auto* roster = rosterObject->AddComponent<game::PlayerController>();
    roster->Vehicles.push_back({});
    roster->Vehicles[0].m_playerName = c.player;
    roster->currentVehicleNo = 0;

    GameObject* panel = Object("Objective", {});
    GameObject* label = GameObject::Create("Text", &panel->transform());
    auto* text = label->AddComponent<Text>();
    // The panel starts hidden, so finding it active at the end shows that the door opened it.
    panel->SetActive(false);
    GameObject* uiObject = Object("LevelsUI", {});
    uiObject->SetActive(false); // a bare holder of the objective text, not a running HUD
    auto* ui = uiObject->AddComponent<game::LevelsUIManager>();
    ui->ObjectivePanelText = text;

    Door d = MakeDoor();
    // The door runs its first frame before the references are assigned, so its own start-up can't
    // replace them.
    Step(1);
    d.door->playerController = roster;
    d.door->m_levelUIManager = ui;
    Rigidbody* player = Walker("Player", {0, 0, -8}, c.bodyLayer);
    // A robber alone opens a door, as the Robber layer case shows. Sending one in beside the
    // shooter proves that the lock holds for both bodies and not just for the player.
    Rigidbody* robber = Walker("Robber", {0, 0, -8}, kNpcs);
    Step(2);
    player->transform().SetPosition({0, 0, 0});
    robber->transform().SetPosition({0.5f, 0, 0});
    Step(60);
    EXPECT_EQ(d.door->isDoorOpen, c.opens) << "while the shooter plays it is shut for everyone";
    EXPECT_NEAR(d.LeafYaw(), c.opens ? 90.0f : 0.0f, 0.5f);
    EXPECT_EQ(text->text, c.told);
    // Looks at the first character of the expected text: an empty string begins with the
    // terminating zero, so the panel is then expected to be hidden.
    EXPECT_EQ(panel->activeSelf(), *c.told != 0);
}

// The shooter appears twice, once for each layer their body may be on, and the lock and its
// message must be the same for both.
INSTANTIATE_TEST_SUITE_P(
    Players, DoorForThePlayerInPlay,
    ::testing::Values(PlayerDoorCase{"BankMan", game::PlayerName::BankMan, kPlayer, true, ""},
                      PlayerDoorCase{"Shooter", game::PlayerName::FPS, kPlayer, false,
                                     "Doors are locked!!!\n BREAK THEM TO ENTER"},
                      PlayerDoorCase{"ShootersBody", game::PlayerName::FPS, kPlayerBody, false,
                                     "Doors are locked!!!\n BREAK THEM TO ENTER"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropsTest, ADoorWithoutAnimationNeverChangesState) {
    Door d = MakeDoor(false);
    Step(1);
    // Called directly, without a walker, so the missing animation is the one thing that can keep
    // the state from changing.
    d.door->DoorOpen();
    EXPECT_FALSE(d.door->isDoorOpen);
}

TEST_F(PropsTest, ADisabledDoorSwitchesOffItsTrigger) {
    Door d = MakeDoor();
    Step(1);
    d.root->SetActive(false);
    // Reads the collider's own flag, which does not change merely because its object is inactive.
    // The door has to clear it.
    EXPECT_FALSE(d.root->GetComponent<BoxCollider>()->enabled());
}

struct FloatCase {
    const char* name;
    float pointHeight, waterLevel, floatHeight, factor;
};
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.name; }

class FloatFactor : public ::testing::TestWithParam<FloatCase> {};

// With a band, the expected factors fit 1 - (pointHeight - waterLevel) / floatHeight. One unit
// under water with a band of 2 gives 1 + 0.5 = 1.5, and five units above gives 1 - 2.5 = -1.5, so
// the factor is not clamped at either end.
TEST_P(FloatFactor, GrowsWithDepthBelowTheBand) {
    const FloatCase& c = GetParam();
    EXPECT_FLOAT_EQ(game::TankFloater::ForceFactor(c.pointHeight, c.waterLevel, c.floatHeight), c.factor);
}

// The last two cases have a band of zero, where the division is impossible. A point under water
// then counts as 1 and a point above it as 0.
INSTANTIATE_TEST_SUITE_P(
    Depths, FloatFactor,
    ::testing::Values(FloatCase{"OneMetreUnder", -1, 0, 2, 1.5f}, FloatCase{"AtTheWaterLine", 3, 3, 2, 1.0f},
                      FloatCase{"TopOfTheBand", 2, 0, 2, 0.0f}, FloatCase{"AboveTheBand", 5, 0, 2, -1.5f},
                      FloatCase{"NoBandUnder", -1, 0, 0, 1.0f}, FloatCase{"NoBandAbove", 1, 0, 0, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropsTest, AFloaterSettlesAtTheWaterInsteadOfSinking) {
    // Gravity is set through a static call and the path restrictor test sets it to zero, so a test
    // that depends on it sets its own value.
    Physics::SetGravity({0, -9.81f, 0});
    GameObject* tank = Object("Tank", {0, 2, 0});
    tank->AddComponent<BoxCollider>();
    auto* rb = tank->AddComponent<Rigidbody>();
    auto* floater = tank->AddComponent<game::TankFloater>();
    floater->waterLevel = 0;
    floater->floatHeight = 2;
    floater->bounceDamp = 0.2f;
    floater->floatingSpeed = 0;
    // Ten seconds. In free fall the tank would be hundreds of units down by then, so staying
    // within the narrow range below, almost at rest, takes a working lift and damping.
    Step(500);
    EXPECT_GT(rb->position().y, -2.0f);
    EXPECT_LT(rb->position().y, 0.5f);
    EXPECT_LT(std::abs(rb->velocity().y), 0.3f);
}

TEST_F(PropsTest, TheBuoyancyCentreRocksBetweenItsLimits) {
    GameObject* o = Object("Boat", {});
    auto* floater = o->AddComponent<game::TankFloater>();
    // Each value starts away from the limit it has to find, so neither check can pass unless the
    // centre has really moved there. The run lasts 12 s, which leaves time to reach both ends.
    float lowest = 0, highest = -1;
    for (int i = 0; i < 600; ++i) {
        Step(1);
        lowest = std::min(lowest, floater->buoyancyCentreOffset.z);
        highest = std::max(highest, floater->buoyancyCentreOffset.z);
    }
    EXPECT_NEAR(lowest, -0.25f, 0.0015f);
    EXPECT_NEAR(highest, 0.0f, 0.0015f);
}

TEST_F(PropsTest, TheQuadBikeTurnsItsHandleBarAndFeedsTheRider) {
    GameObject* bike = Object("Quad", {});
    GameObject* handle = GameObject::Create("Handle", &bike->transform());
    auto* animator = bike->AddComponent<Animator>();
    animator->controller = std::make_shared<AnimatorController>();
    // The parameter has to exist on the controller for the value sent by the bike to be read back.
    animator->controller->parameters.push_back({"Turn", AnimatorParameterType::Float, 0});
    auto* quad = bike->AddComponent<game::QuadBikeAnimController>();
    quad->Handle = &handle->transform();
    Step(1);
    quad->UpdateAnimator(-1);
    // Euler angles are read back in the range 0 to 360, so -30 appears as 330.
    EXPECT_NEAR(handle->transform().localRotation().EulerAngles().y, 330.0f, 0.01f) << "-30 degrees";
    EXPECT_FLOAT_EQ(animator->GetFloat("Turn"), -1.0f);
    quad->Handle = nullptr;
    quad->UpdateAnimator(0.5f); // a bike without a handle bar only feeds the animator
    EXPECT_FLOAT_EQ(animator->GetFloat("Turn"), 0.5f);
}

TEST_F(PropsTest, TheRotorTurnsByItsSpeedEveryFrame) {
    GameObject* rotor = Object("Rotor", {});
    auto* blades = rotor->AddComponent<game::HeliRotatorBlades>();
    blades->speed_y = 10;
    Step(3);
    // Three frames at 10 degrees give 30. The speed counts per frame and not per second, which
    // would give only 0.6 degrees in these 0.06 s.
    EXPECT_NEAR(rotor->transform().localEulerAngles().y, 30.0f, 0.01f);
}

// Walks on at a steady pace whatever it runs into, as a character's legs would.
class Pusher : public Behaviour {
    CONVOY_COMPONENT(Pusher, Behaviour)
public:
    Vector3 velocity;
    // Set again at every physics step, because a collision would otherwise take the speed away and
    // the ball would stop at the wall in any case.
    void FixedUpdate() override { GetComponent<Rigidbody>()->SetVelocity(velocity); }
    // Nothing is reflected, as the test sets the velocity directly on the component.
    static void Reflect(TypeBuilder<Pusher>&) {}
};
CONVOY_REGISTER(Pusher)

struct WallCase {
    const char* name;
    int layer;
    bool passes;
};
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

class PathRestrictorStops : public PropsTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(PathRestrictorStops, OnlyThePlayer) {
    // Nothing supports the ball, and without gravity it keeps to a straight line through the
    // middle of the wall.
    Physics::SetGravity({0, 0, 0});
    GameObject* wall = Object("Wall", {0, 0, 0});
    wall->AddComponent<BoxCollider>()->SetSize({6, 6, 0.5f});
    wall->AddComponent<game::PathRestrictor>();
    GameObject* ball = Object("Ball", {0, 0, -4}, GetParam().layer);
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* rb = ball->AddComponent<Rigidbody>();
    ball->AddComponent<Pusher>()->velocity = {0, 0, 4};
    // Three seconds at speed 4 carry a free ball from z = -4 to about 8, well past the limit of 2.
    // A blocked one touches at z = -0.75, half the wall's thickness plus the radius, and the bound
    // of -0.5 leaves some room for overlap.
    Step(150);
    if (GetParam().passes) {
        EXPECT_GT(rb->position().z, 2.0f);
        EXPECT_FALSE(wall->GetComponent<BoxCollider>()->isTrigger()) << "solid again once it has gone through";
    } else {
        EXPECT_LT(rb->position().z, -0.5f);
    }
}

// Everyone but the player passes, so a crate on the default layer, which a door ignores, gets
// through here just as a robber does.
INSTANTIATE_TEST_SUITE_P(Layers, PathRestrictorStops,
                         ::testing::Values(WallCase{"Player", kPlayer, false}, WallCase{"Robber", kNpcs, true},
                                           WallCase{"Crate", kDefault, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropsTest, AClimbTriggerSwitchesOnItsTarget) {
    GameObject* edge = Object("Edge", {0, 0, 0});
    auto* trigger = edge->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    GameObject* ledge = Object("Ledge", {0, 5, 0});
    auto* target = ledge->AddComponent<BoxCollider>();
    target->SetIsTrigger(true);
    // Starts switched off, so that only the climber's entry can explain finding it on. The ledge
    // is 5 units up, out of the climber's reach, which rules out contact with the target itself.
    target->SetEnabled(false);
    edge->AddComponent<game::EdgeClimbTriggerActivate>()->triggerToActivate = target;
    Rigidbody* climber = Walker("Climber", {0, 0, -5}, kPlayer);
    // Runs with the climber still outside, so that the move to the origin registers as an entry.
    Step(2);
    climber->transform().SetPosition({0, 0, 0});
    Step(3);
    EXPECT_TRUE(target->enabled());
}

} // namespace
