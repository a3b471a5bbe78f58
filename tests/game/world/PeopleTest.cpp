/*
 * Follows civilians from sitting through getting up to running along a path, then checks hand and
 * look targets and a jeep's hostages. Person builds a path and an inactive figure, fills in the
 * settings and only then activates it, after which a test advances the clock with Step or Seconds.
 * Progress is read from animator parameters, playing clips, the x position and the waypoint index.
 * Movement is along x, so distances can be worked out from speed and time.
 */
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/world/people/GetUpAndRunNPC.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr double kDt = 0.02;

// The two parameters are the ones the tests read back through the animator. A single Idle state is
// enough, because no test looks at transitions between states.
std::shared_ptr<AnimatorController> PersonController() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"Sitting", AnimatorParameterType::Bool, 0}, {"Forward", AnimatorParameterType::Float, 0}};
    AnimatorLayer base;
    base.name = "Base";
    base.ikPass = true;
    base.states.push_back({});
    base.states.back().name = "Idle";
    c->layers.push_back(base);
    return c;
}

class PeopleTest : public ::testing::Test {
protected:
    Engine engine;

    void Step(int frames = 1) { engine.RunFrames(frames, kDt); }
    // Adds a half before truncating, so a quotient that falls just below a whole number does not
    // lose a frame: 1.9 s gives 95 frames.
    void Seconds(double s) { Step(static_cast<int>(s / kDt + 0.5)); }

    // A person at the origin with a path of points along +x.
    game::GetUpAndRunNPC* Person(std::vector<float> xs, bool seated, float delay) {
        GameObject* path = GameObject::Create("Path");
        for (float x : xs) {
            GameObject* p = GameObject::Create("Point", &path->transform());
            p->transform().SetPosition({x, 0, 0});
        }
        GameObject* o = GameObject::Create("Civilian");
        // Kept inactive until the path, delay and speed are in place, so the component does not
        // begin with its default values.
        o->SetActive(false);
        o->AddComponent<Animator>()->controller = PersonController();
        auto* npc = o->AddComponent<game::GetUpAndRunNPC>();
        npc->pathParent = &path->transform();
        npc->isSittingAtStart = seated;
        npc->startDelay = delay;
        npc->moveSpeed = 4;
        o->SetActive(true);
        return npc;
    }
    static bool Sitting(game::GetUpAndRunNPC* npc) { return npc->GetComponent<Animator>()->GetBool("Sitting"); }
    static float X(game::GetUpAndRunNPC* npc) { return npc->transform().position().x; }
};

TEST_F(PeopleTest, ASeatedCivilianGetsUpAfterTheDelayAndRunsASecondLater) {
    game::GetUpAndRunNPC* npc = Person({20}, true, 2);
    Seconds(1.9);
    EXPECT_TRUE(Sitting(npc));
    Seconds(0.2);
    EXPECT_FALSE(Sitting(npc)) << "up after 2 s";
    EXPECT_EQ(X(npc), 0) << "not yet running";
    Seconds(0.8);
    EXPECT_EQ(X(npc), 0);
    // This reaches 3.4 s. Running starts about 3 s in, so at 4 units a second the civilian has
    // covered roughly 1.6 units.
    Seconds(0.5);
    EXPECT_GT(X(npc), 0.5f) << "running 1 s after getting up";
    EXPECT_FLOAT_EQ(npc->GetComponent<Animator>()->GetFloat("Forward"), npc->moveAnimSpeed);
}

TEST_F(PeopleTest, AFigureWithoutAnAnimatorSitsGetsUpRunsAndStandsOnItsOwnClips) {
    GameObject* path = GameObject::Create("Path");
    GameObject::Create("Point", &path->transform())->transform().SetPosition({6, 0, 0});
    GameObject* o = GameObject::Create("Hostage");
    o->SetActive(false);
    auto* figure = GameObject::Create("Figure", &o->transform())->AddComponent<Animation>();
    figure->playAutomatically = false;
    for (const char* name : {"idle", "sit", "get up", "run"}) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = name;
        clip->wrapMode = WrapMode::Loop;
        clip->AddTrack(AnimationTrack::Kind::Position).curves[1].AddKey(0, 0);
        // The only key is at time 0, so the length is set by hand to give the looping clip a real
        // duration.
        clip->length = 1;
        figure->AddClip(clip);
    }
    auto* npc = o->AddComponent<game::GetUpAndRunNPC>();
    npc->pathParent = &path->transform();
    npc->isSittingAtStart = true;
    npc->startDelay = 1;
    npc->moveSpeed = 4;
    // The figure has to stay active at the end of the path, or the idle clip could not be checked.
    npc->disableWhenReached = false;
    o->SetActive(true);
    // The times add up to checks at 0.5, 1.5, 2.5 and 5.5 s. The figure gets up at 1 s, runs from
    // 2 s and needs 1.5 s for 6 units at speed 4, so it has stopped well before the last check.
    const struct {
        double after;
        const char* playing;
    } phases[] = {{0.5, "sit"}, {1.0, "get up"}, {1.0, "run"}, {3.0, "idle"}};
    for (const auto& p : phases) {
        Seconds(p.after);
        EXPECT_TRUE(figure->IsPlaying(p.playing)) << p.playing;
    }
}

TEST_F(PeopleTest, TheRunnerTurnsForTheNextPointWithinTheStoppingBand) {
    game::GetUpAndRunNPC* npc = Person({10, 10, 30}, false, 0);
    npc->stoppingDistance = 2;
    // Stays at -1 if the point is never passed, which then fails the lower bound. One frame covers
    // 4 * 0.02 = 0.08 units, so the turn is caught close to where it happens.
    float passedAt = -1;
    for (int i = 0; i < 400 && passedAt < 0; ++i) {
        Step();
        if (npc->currentWaypoint >= 1) passedAt = 10 - X(npc);
    }
    EXPECT_GE(passedAt, 2.0f);
    EXPECT_LT(passedAt, 3.0f);
}

TEST_F(PeopleTest, AtTheEndOfThePathTheRunnerIsGoneWhenAsked) {
    game::GetUpAndRunNPC* npc = Person({4}, false, 0);
    npc->disableWhenReached = true;
    Seconds(4);
    EXPECT_TRUE(npc->taskComplete);
    EXPECT_FALSE(npc->gameObject().activeSelf());
}

TEST_F(PeopleTest, AnEmptyPathFinishesAtOnce) {
    game::GetUpAndRunNPC* npc = Person({}, false, 0.5f);
    // Long enough for the half-second delay plus the second that a seated civilian spends getting
    // up.
    Seconds(1.6);
    EXPECT_TRUE(npc->taskComplete);
    EXPECT_EQ(X(npc), 0);
}

TEST_F(PeopleTest, ARunnerWithoutSpeedStaysAtItsFirstPoint) {
    game::GetUpAndRunNPC* npc = Person({4, 8}, false, 0);
    // Set before the first frame is run. The runner then neither skips the point it can't reach
    // nor reports the task as done.
    npc->moveSpeed = 0;
    Seconds(3);
    EXPECT_EQ(npc->currentWaypoint, 0);
    EXPECT_FALSE(npc->taskComplete);
}

TEST_F(PeopleTest, IkReleasedLetsGoOfTheRightHandAndTheLookOnly) {
    GameObject* o = GameObject::Create("Hostage");
    auto* animator = o->AddComponent<Animator>();
    animator->controller = PersonController();
    GameObject* bag = GameObject::Create("Bag");
    bag->transform().SetPosition({1, 1, 0});
    GameObject* face = GameObject::Create("Face");
    face->transform().SetPosition({0, 2, 5});
    auto* ik = o->AddComponent<game::NpcIkControl>();
    ik->ikActive = true;
    ik->rightHandPos = &bag->transform();
    // Both hands share one target, so the difference after release comes from how the hands are
    // treated and not from where they reach.
    ik->leftHandPos = &bag->transform();
    ik->lookObj = &face->transform();
    Step();
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 1);
    EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::RightHand), bag->transform().position());
    EXPECT_FLOAT_EQ(animator->lookAtWeight(), 1);
    ik->ikActive = false;
    Step();
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0);
    EXPECT_FLOAT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::RightHand), 0);
    EXPECT_FLOAT_EQ(animator->lookAtWeight(), 0);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1) << "left as it was";
}

TEST_F(PeopleTest, TheJeepShowsItsHostagesOnlyWhileRescuing) {
    GameObject* jeep = GameObject::Create("Jeep");
    GameObject* hostages = GameObject::Create("Hostages", &jeep->transform());
    GameObject* blast = GameObject::Create("Explosion", &jeep->transform());
    auto* j = jeep->AddComponent<game::JeepController>();
    j->rescueHostages = hostages;
    j->Explosion = blast;
    j->RescueHostages(true);
    EXPECT_TRUE(hostages->activeSelf());
    j->RescueHostages(false);
    EXPECT_FALSE(hostages->activeSelf());
    jeep->SetActive(false);
    // Checks the blast's own flag. As a child of an inactive jeep it would be hidden anyway, so
    // activeInHierarchy would prove nothing.
    EXPECT_FALSE(blast->activeSelf());
}

} // namespace
