/*
 * Numbers the dialog screens and gives each a printable name and an exclusive or plain kind. The
 * enumerator values double as indexes into the name table, so both lists must keep the same order.
 */
#pragma once

namespace game {

// The in-level dialog screens.
enum class ScreenName : int {
    PauseScreen = 0,
    LevelCompleteScreen = 1,
    LastLevelCompleteScreen = 2,
    RateUsScreen = 3,
    TimesUpScreen = 4,
    GameOverScreen = 5,
    TimeRewardedVideoScreen = 6,
    // The health-reward offer.
    BulletRewardedVideoScreen = 7,
    VideoNotAvailableScreen = 8,
    PopUpScreen = 9,
    // Has to stay last, because ScreenNameText takes it as the highest valid value.
    none = 10,
};

// A value cast from an outside number may lie beyond the enumerators; the range check then avoids
// reading past the table. 10 gives "none", 11 gives the fallback text.
inline const char* ScreenNameText(ScreenName s) {
    static const char* const names[] = {"PauseScreen",
                                        "LevelCompleteScreen",
                                        "LastLevelCompleteScreen",
                                        "RateUsScreen",
                                        "TimesUpScreen",
                                        "GameOverScreen",
                                        "TimeRewardedVideoScreen",
                                        "BulletRewardedVideoScreen",
                                        "VideoNotAvailableScreen",
                                        "PopUpScreen",
                                        "none"};
    const int i = static_cast<int>(s);
    return i >= 0 && i <= static_cast<int>(ScreenName::none) ? names[i] : "(unknown screen)";
}

// At most one exclusive screen may be up at a time; the others are plain screens.
inline bool IsExclusiveScreen(ScreenName s) {
    switch (s) {
    case ScreenName::LevelCompleteScreen:
    case ScreenName::LastLevelCompleteScreen:
    case ScreenName::TimesUpScreen:
    case ScreenName::GameOverScreen:
    case ScreenName::TimeRewardedVideoScreen:
    case ScreenName::BulletRewardedVideoScreen:
        return true;
    // Screens not listed above count as plain, so a new exclusive screen needs its own case.
    default:
        return false;
    }
}

} // namespace game
