#pragma once

#include "engine/core/Component.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Sprite;
}

namespace kits {

// The cross-promotion button: pictures and store links of the developer's other games, read from
// an unpacked archive (manifest.json: {"games": [{"name", "image", "link"}]}). Nothing from the
// archive is trusted: the manifest and pictures have size caps, pictures are checked before they are
// decoded, and links open only when they pass the store-link allow-list. One per game.
class CrossPromotion : public engine::Behaviour {
    CONVOY_COMPONENT(CrossPromotion, engine::Behaviour)
public:
    static inline engine::Ref<CrossPromotion> instance;

    // The ad button (an Image and a Button), and the plug-in's own more-games button.
    engine::Ref<engine::GameObject> adButton;
    engine::Ref<engine::GameObject> moreAppsBtn;
    bool filesLoadedAndReady = false;
    // Seconds each game's picture stays on the button.
    float cycleSeconds = 4.0f;
    // https hosts links may open besides the store schemes.
    std::vector<std::string> allowedHosts = {"play.google.com", "apps.apple.com"};

    struct Game {
        std::string name;
        std::string link;
        std::shared_ptr<engine::Sprite> picture;
    };

    // Reads the unpacked archive; true when at least one game is usable.
    bool LoadFrom(const std::filesystem::path& folder);
    const std::vector<Game>& games() const { return games_; }
    int current() const { return current_; }

    void ShowAdButton();
    void HideAdButton();
    // Opens the shown game's store page.
    void OpenCurrent();
    // A store link: market:// or itms-apps://, or https on an allowed host.
    bool IsAllowedStoreLink(std::string_view url) const;
    // Opens `url` when it is allowed; anything else is logged and ignored.
    bool OpenStoreLink(std::string_view url) const;

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<CrossPromotion>& t);

private:
    void ShowGame(int index);
    engine::Sequence Cycle();

    std::vector<Game> games_;
    int current_ = 0;
    int clickListener_ = 0;
};

} // namespace kits
