/*
 * Plays clips on a star image in fixed steps of 0.1 s and compares scale, alpha or position with
 * values worked out by hand. The fixture builds the star switched off and attaches the clip;
 * activating it then starts playback, unless playOnEnable is cleared and the test calls PlayClip.
 * Activation must therefore come after all setup.
 */
#include "UITest.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIAnimation.h"

using namespace engine;

namespace {

class Animations : public test::UITest {
protected:
    // An inactive star, so its animation plays when it is switched on.
    UIAnimation* MakeStar(UIClip clip) {
        Image* star = Box("Star", MakeCanvas(), {0, 0}, {50, 50});
        star->gameObject().SetActive(false);
        auto* a = star->gameObject().AddComponent<UIAnimation>();
        a->clips.push_back(std::move(clip));
        return a;
    }
    // 0.1 s frames, so key times land on frames.
    void Step(int frames) { engine.RunFrames(frames, 0.1); }
};

// Overshoots: from nothing to 1.2 at half a second, then back to full size at one second.
UIClip Pop() {
    UIClip c;
    c.name = "Pop";
    c.scale = {{0, {0, 0, 1}}, {0.5f, {1.2f, 1.2f, 1}}, {1.0f, {1, 1, 1}}};
    return c;
}

TEST_F(Animations, PlayOnActivationAndHoldTheLastKey) {
    UIAnimation* a = MakeStar(Pop());
    Transform& t = a->transform();
    a->gameObject().SetActive(true);
    EXPECT_EQ(t.localScale(), (Vector3{0, 0, 1})) << "the first key shows at once";
    Step(3);
    // 0.3 s is 0.6 of the way to the key at 0.5 s, so the scale is 0.72.
    EXPECT_NEAR(t.localScale().x, 1.2f * 0.6f, 1e-4f);
    Step(4);
    // 0.7 s lies 0.4 of the way from 1.2 down to 1, which gives 1.12.
    EXPECT_NEAR(t.localScale().x, 1.2f - 0.2f * 0.4f, 1e-4f);
    // Twelve frames in total, 1.2 s, so the last key at 1.0 s is passed and its value must hold.
    Step(5);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(t.localScale(), Vector3::One());
    // Hidden and shown again: the clip replays from its start.
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    EXPECT_TRUE(a->IsPlaying("Pop"));
    EXPECT_EQ(t.localScale().x, 0);
}

TEST_F(Animations, AFlashCanSwitchItsObjectOff) {
    UIClip flash;
    flash.alpha = {{0, 0}, {0.2f, 1}, {0.4f, 0}};
    flash.deactivateAtEnd = true;
    UIAnimation* a = MakeStar(flash);
    int finished = 0;
    a->onFinished.AddListener([&] { ++finished; });
    a->gameObject().SetActive(true);
    auto* group = a->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr) << "alpha keys drive a canvas group";
    Step(1);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    Step(1);
    EXPECT_NEAR(group->alpha, 1.0f, 1e-4f);
    // The fourth frame reaches the last key at 0.4 s, where the object goes inactive and the
    // listener has run once.
    Step(2);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(finished, 1);
}

TEST_F(Animations, LoopsAndRunsWhilePaused) {
    UIClip pulse;
    pulse.scale = {{0, {1, 1, 1}}, {1.0f, {2, 2, 1}}};
    pulse.loop = true;
    UIAnimation* a = MakeStar(pulse);
    Time::SetTimeScale(0);
    a->gameObject().SetActive(true);
    // 1.5 s on a clip of one second is half way through the second round, so the scale is 1.5.
    // Game time stands still meanwhile, so the clip must be running on unscaled time.
    Step(15);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_NEAR(a->transform().localScale().x, 1.5f, 1e-3f);
    a->unscaledTime = false;
    Step(5);
    EXPECT_NEAR(a->transform().localScale().x, 1.5f, 1e-3f) << "on game time it waits for the pause to end";
    // The time scale is static and would otherwise stay at zero for later tests in the same
    // process.
    Time::SetTimeScale(1);
}

TEST_F(Animations, PositionKeysOffsetTheRestingPlace) {
    UIClip slide;
    slide.name = "Slide";
    slide.position = {{0, {-300, 0}}, {0.5f, {0, 0}}};
    UIAnimation* a = MakeStar(slide);
    a->playOnEnable = false;
    auto* r = a->GetComponent<RectTransform>();
    // Set before the first play, because the keys are added to this position: -300 + 40 gives the
    // -260 expected below.
    r->SetAnchoredPosition({40, 10});
    a->gameObject().SetActive(true);
    EXPECT_EQ(r->anchoredPosition(), (Vector2{40, 10}));
    a->PlayClip("Slide");
    EXPECT_EQ(r->anchoredPosition(), (Vector2{-260, 10}));
    Step(5);
    EXPECT_EQ(r->anchoredPosition(), (Vector2{40, 10}));
    a->PlayClip("Slide");
    EXPECT_EQ(r->anchoredPosition(), (Vector2{-260, 10})) << "a replay starts from the same rest";
}

} // namespace
