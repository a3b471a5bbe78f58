#include "FrontendTest.h"

using namespace engine;

namespace {

class LevelOpening : public frontendtest::FrontendTest {};

// The shipped gameplay scene opens level 1 (the carried default) with its own objective card, which
// fades away by itself.
TEST_F(LevelOpening, ShowsTheLevelsObjectiveCardAndThenClearsIt) {
    Load(kGameplay);
    const std::string cards = "LevelsUI/Objective Cards/Levels/";
    EXPECT_TRUE(Active(cards + "Level 1"));
    EXPECT_FALSE(Active(cards + "Level 2"));
    EXPECT_FALSE(Active(cards + "Level 3"));
    EXPECT_EQ(TextOf(cards + "Level 1/Title"), "LEVEL 1 - CASH RUN");
    RunFor(5.5);
    EXPECT_FALSE(Active(cards + "Level 1"));
}

} // namespace
