#pragma once

#include <string_view>

namespace game {

// Tags that scene objects carry and components compare against.
struct Constants {
    static constexpr std::string_view EmptyTag = "Untagged";
    static constexpr std::string_view PlayerTag = "Player";
    static constexpr std::string_view ArrowTargetTag = "Target";
    static constexpr std::string_view MainCameraTag = "MainCamera";
    static constexpr std::string_view GroundTag = "Ground";
    static constexpr std::string_view WaterTag = "Water";
};

} // namespace game
