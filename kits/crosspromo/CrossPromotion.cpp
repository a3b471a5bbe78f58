/*
 * Loads a list of promoted games from an unpacked folder and shows them in turn on one button that
 * opens the current game's store link. LoadFrom must succeed before ShowAdButton has an effect.
 * From then on current_ ties everything together: Cycle advances it, ShowGame puts its picture on
 * the button, and a click reaches OpenCurrent, which opens its link. Links are checked both on
 * loading and again on opening.
 */
#include "kits/crosspromo/CrossPromotion.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Unzip.h"
#include "engine/render/Texture.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kits {

CONVOY_REGISTER(CrossPromotion)

namespace fs = std::filesystem;

namespace {
constexpr size_t kMaxManifestBytes = 64 * 1024;
constexpr size_t kMaxPictureBytes = 1u << 20;
// Limits the decoded picture separately from its file size, because a small compressed file can
// expand into a very large image.
constexpr int kMaxPictureSide = 1024;
constexpr size_t kMaxGames = 16;

// substr stops at the end of the text, so a string shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
} // namespace

void CrossPromotion::Reflect(engine::TypeBuilder<CrossPromotion>& t) {
    t.Field("adButton", &CrossPromotion::adButton);
    t.Field("moreAppsBtn", &CrossPromotion::moreAppsBtn);
    t.Field("cycleSeconds", &CrossPromotion::cycleSeconds);
    t.Field("allowedHosts", &CrossPromotion::allowedHosts);
    t.Operation("ShowAdButton", &CrossPromotion::ShowAdButton);
    t.Operation("HideAdButton", &CrossPromotion::HideAdButton);
    t.Operation("OpenCurrent", &CrossPromotion::OpenCurrent);
}

void CrossPromotion::Awake() {
    // The first component to wake keeps the role; a later one returns here without touching the
    // button or adding a second click handler.
    if (instance && instance.get() != this) return;
    instance = this;
    if (engine::GameObject* b = adButton) {
        // Hidden until ShowAdButton is called, so an empty button does not appear before the
        // pictures are loaded.
        b->SetActive(false);
        if (auto* button = b->GetComponent<engine::Button>()) {
            engine::Ref<CrossPromotion> self = this;
            clickListener_ = button->onClick.AddListener([self] {
                if (CrossPromotion* cp = self) cp->OpenCurrent();
            });
        }
    }
}

void CrossPromotion::OnDestroy() {
    // Only the registered component clears the reference, so destroying a duplicate leaves the
    // real one in place.
    if (instance.get() == this) instance = nullptr;
}

bool CrossPromotion::IsAllowedStoreLink(std::string_view url) const {
    if (!engine::Application::IsAllowedURL(url)) return false;
    if (StartsWith(url, "market://") || StartsWith(url, "itms-apps://")) return true;
    if (!StartsWith(url, "https://")) return false;
    std::string_view rest = url.substr(8);
    // The host ends at the first slash, question mark or hash, or at the end of the text if there
    // is none. It is then compared whole and case-sensitively, so a subdomain, a port or a user
    // name in front makes it a different host and the link is refused.
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return std::find(allowedHosts.begin(), allowedHosts.end(), host) != allowedHosts.end();
}

bool CrossPromotion::OpenStoreLink(std::string_view url) const {
    if (!IsAllowedStoreLink(url)) {
        engine::Log::Warning("cross-promotion: link refused (not a store link): ", url);
        return false;
    }
    return engine::Application::OpenURL(url);
}

bool CrossPromotion::LoadFrom(const fs::path& folder) {
    // The old list goes first, so after a failed load nothing is left to show and ShowAdButton
    // does nothing.
    games_.clear();
    filesLoadedAndReady = false;
    fs::path manifest = folder / "manifest.json";
    auto bytes = engine::Files::FileExists(manifest) ? engine::Files::ReadAllBytes(manifest) : std::nullopt;
    if (!bytes || bytes->size() > kMaxManifestBytes) {
        engine::Log::Warning("cross-promotion: no usable manifest in ", folder.string());
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    // Text that failed to parse is a discarded value, which is not an object, so this check covers
    // syntax errors too.
    if (!j.is_object() || !j.contains("games") || !j["games"].is_array()) {
        engine::Log::Warning("cross-promotion: ", manifest.string(), " lists no games");
        return false;
    }
    for (const nlohmann::json& g : j["games"]) {
        // Counts accepted games, so skipped entries do not use up the sixteen places.
        if (games_.size() >= kMaxGames) break;
        // A missing key yields null here, which fails the string test just like a wrong type.
        if (!g.is_object() || !g.value("image", nlohmann::json()).is_string() || !g.value("link", nlohmann::json()).is_string())
            continue;
        std::string image = g["image"], link = g["link"];
        // Returns the reason for refusing the name, or empty text if it is fine; it has to run
        // before the name is joined to the folder.
        std::string why = engine::Unzip::CheckEntryName(image);
        if (!why.empty() || !IsAllowedStoreLink(link)) {
            engine::Log::Warning("cross-promotion: skipped a game: ", why.empty() ? "link not allowed: " + link : why);
            continue;
        }
        fs::path file = folder / image;
        auto picture = engine::Files::FileExists(file) ? engine::Files::ReadAllBytes(file) : std::nullopt;
        if (!picture || picture->size() > kMaxPictureBytes) {
            engine::Log::Warning("cross-promotion: picture ", image, " missing or too large");
            continue;
        }
        std::string error;
        auto texture = engine::Texture::DecodeWithin(picture->data(), picture->size(), kMaxPictureSide, error);
        if (!texture) {
            engine::Log::Warning("cross-promotion: picture ", image, ": ", error);
            continue;
        }
        games_.push_back({g.value("name", std::string()), link, engine::Sprite::Create(texture)});
    }
    filesLoadedAndReady = !games_.empty();
    current_ = 0;
    return filesLoadedAndReady;
}

void CrossPromotion::ShowGame(int index) {
    if (games_.empty()) return;
    // Wraps past the end: with three games, index 3 becomes 0. Callers pass non-negative indexes.
    current_ = index % static_cast<int>(games_.size());
    if (engine::GameObject* b = adButton)
        if (auto* image = b->GetComponent<engine::Image>()) image->sprite = games_[static_cast<size_t>(current_)].picture;
}

void CrossPromotion::ShowAdButton() {
    if (!filesLoadedAndReady) return;
    if (engine::GameObject* b = adButton) b->SetActive(true);
    ShowGame(current_);
    // Stopping first keeps repeated calls from running two cycles at once. A single game needs no
    // cycle.
    StopSequence("Cycle");
    if (games_.size() > 1) StartSequence("Cycle", Cycle());
}

void CrossPromotion::HideAdButton() {
    StopSequence("Cycle");
    if (engine::GameObject* b = adButton) b->SetActive(false);
}

// Runs until StopSequence ends it by the name "Cycle". cycleSeconds is read on each round, so a
// new value counts from the next wait.
engine::Sequence CrossPromotion::Cycle() {
    for (;;) {
        co_await engine::WaitRealtime(cycleSeconds);
        ShowGame(current_ + 1);
    }
}

void CrossPromotion::OpenCurrent() {
    // The bound also covers an empty list, where current_ is 0 and the size is 0.
    if (current_ < static_cast<int>(games_.size())) OpenStoreLink(games_[static_cast<size_t>(current_)].link);
}

} // namespace kits
