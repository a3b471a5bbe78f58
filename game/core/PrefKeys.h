#pragma once

#include <string>
#include <string_view>

namespace game {

// Every key the game keeps in the preference store. This is the whole saved-data format: keys are
// case-sensitive, numbered keys take the number in plain decimal (StarLevel3, Gun0), levels count
// from 1 and guns from 0. Absent integers read as 0 and absent floats as 0.0.
namespace PrefKeys {

// int: highest playable story level; never above the number of levels. Set to 1 by the level menu.
inline constexpr std::string_view LevelsUnlocked = "LevelsUnlocked";
// int: 1 once the main menu started with exactly 10 levels unlocked. Nothing reads it.
inline constexpr std::string_view hasOpenWorldMode = "hasOpenWorldMode";
// int: 1 = free mode unlocked by a video for one play; a gameplay scene in free mode resets it.
inline constexpr std::string_view ModeUnlocked = "ModeUnlocked";
// int: the cash balance.
inline constexpr std::string_view PlayerCash = "PlayerCash";
// int, presence only: the player opened the store page to rate the game.
inline constexpr std::string_view RateUs = "RateUs";
// int, presence only: the player accepted the data-consent panel.
inline constexpr std::string_view UserConsent = "UserConsent";
// float 0-1: effect and music volume; the sound manager writes 1.0 when absent.
inline constexpr std::string_view SoundVolume = "SoundVolume";
inline constexpr std::string_view MusicVolume = "MusicVolume";
// int: the sun's shadows, 0 = off, 1 = low, 2 = high; absent means high.
inline constexpr std::string_view ShadowQuality = "ShadowQuality";
// Free mode's best: the highest wave reached, and the most robbers put down in one play.
inline constexpr std::string_view FreeModeBestWave = "FreeModeBestWave";
inline constexpr std::string_view FreeModeBestKills = "FreeModeBestKills";

// int 0-3: stars of the last completion of `level` (overwritten, also with fewer).
inline std::string StarLevel(int level) { return "StarLevel" + std::to_string(level); }
// int, whole seconds: best time of `level`; 0 counts as no record.
inline std::string levelTimeValue(int level) { return "levelTimeValue" + std::to_string(level); }
// int: 1 = gun `index` is owned.
inline std::string Gun(int index) { return "Gun" + std::to_string(index); }

} // namespace PrefKeys
} // namespace game
