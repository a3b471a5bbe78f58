/*
 * Checks the generated figures at three depths: the part list and clips in memory, the files the
 * generator writes against the committed ones, and one committed figure played in a running
 * engine. The in-memory tests use the first member of the cast, while the file comparison covers
 * whatever WriteAll produces. Each test builds what it needs, so they can run in any order.
 */
#include "Clips.h"
#include "Figure.h"
#include "FigureWriter.h"

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

std::filesystem::path Content() { return test::SourceDir() / "content"; }

TEST(Figure, HasEveryRigidPartWithItsParentFirst) {
    const figures::Figure f = figures::Build(figures::Cast().front());
    const std::set<std::string> wanted = {"Pelvis",      "Torso",       "Head",        "Upper Arm L", "Lower Arm L",
                                          "Hand L",      "Upper Arm R", "Lower Arm R", "Hand R",      "Upper Leg L",
                                          "Lower Leg L", "Foot L",      "Upper Leg R", "Lower Leg R", "Foot R"};
    std::set<std::string> seen;
    for (const figures::Part& p : f.parts) {
        // A part is added to `seen` only after its own checks, so a parent listed later, or a part
        // naming itself as parent, fails here.
        if (!p.parent.empty()) {
            EXPECT_TRUE(seen.count(p.parent)) << p.name << " comes before its parent";
        }
        EXPECT_GT(p.size.x * p.size.y * p.size.z, 0.0f) << p.name << " needs a box to collide with";
        seen.insert(p.name);
    }
    // Extra parts are allowed; only a missing one fails.
    for (const auto& name : wanted)
        EXPECT_TRUE(seen.count(name)) << name;
    EXPECT_EQ(f.PathOf("Foot L"), "Pelvis/Upper Leg L/Lower Leg L/Foot L");
}

TEST(Figure, EveryClipMovesOnlyPartsTheFigureHas) {
    const figures::Figure f = figures::Build(figures::Cast().front());
    std::set<std::string> names;
    for (const figures::Clip& c : figures::StandardClips()) {
        names.insert(c.name);
        EXPECT_GT(c.length, 0.0f) << c.name;
        EXPECT_FALSE(c.tracks.empty()) << c.name;
        for (const figures::Track& t : c.tracks) {
            // A track names its part by text, so a renamed part would leave the clip with nothing
            // to move.
            EXPECT_NE(f.Find(t.part), nullptr) << c.name << ": " << t.part;
            for (const figures::Key& k : t.keys)
                EXPECT_LE(k.time, c.length + 1e-4f) << c.name << ": " << t.part;
        }
    }
    for (const char* n : {"idle", "walk", "run", "crouch", "prone", "jump", "aim", "carry", "hands up", "sit",
                          "get up", "fall"})
        EXPECT_TRUE(names.count(n)) << n;
}

TEST(Figure, CommittedContentIsTheGeneratorsOutput) {
    test::TempDir out;
    std::string error;
    ASSERT_TRUE(figures::WriteAll(out.path(), error)) << error;
    // The walk goes over the fresh output, so a committed file that the generator does not write
    // is not looked at. A missing committed file reads as empty text and differs from any output
    // that has content.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out.path())) {
        if (!entry.is_regular_file()) continue;
        const auto relative = std::filesystem::relative(entry.path(), out.path());
        EXPECT_EQ(test::ReadFile(entry.path()), test::ReadFile(Content() / relative))
            << relative << " differs: run figuregen content";
    }
}

TEST(Figure, TheWalkClipSwingsTheLegsOfALoadedFigure) {
    engine::Engine engine;
    engine.SetSceneSource(std::make_unique<engine::ContentLibrary>(Content()));
    engine::ContentLibrary& library = *engine::ContentLibrary::Current();
    std::vector<std::string> errors;
    engine::ReadContext ctx("test", &errors, &library);
    engine::Template t = library.LoadTemplate("templates/figures/robber.json", ctx);
    ASSERT_TRUE(t) << (errors.empty() ? "" : errors.front());
    engine::GameObject* figure = engine::Instantiate(t, {}, engine::Quaternion::Identity());
    ASSERT_NE(figure, nullptr);
    auto* anim = figure->GetComponent<engine::Animation>();
    ASSERT_NE(anim, nullptr);
    engine::Transform* thigh = figure->transform().Find("Pelvis/Upper Leg L");
    ASSERT_NE(thigh, nullptr);
    EXPECT_TRUE(anim->Play("walk"));
    // Both start outside the range of a folded angle, so the first frame replaces both.
    float lowest = 360.0f, highest = -360.0f;
    for (int i = 0; i < 60; ++i) {
        engine.RunFrames(1);
        // Euler angles may come back as 350 for a thigh ten degrees behind. Folded to -10, a swing
        // from 350 to 20 measures 30 degrees rather than 330.
        const float pitch = engine::Mathf::DeltaAngle(0.0f, thigh->localEulerAngles().x);
        lowest = std::min(lowest, pitch);
        highest = std::max(highest, pitch);
    }
    EXPECT_GT(highest - lowest, 30.0f) << "the thigh swings both ways over a stride";
}

} // namespace
