#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kits {

// Where a banner sits on the screen (the ad SDKs' numbering).
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// A banner's size in density-independent units; a width of 0 spans the screen.
struct AdSize {
    float width = 0.0f;
    float height = 0.0f;
    static AdSize SmartBanner() { return {0.0f, 32.0f}; } // landscape phones
    static AdSize MediumRectangle() { return {300.0f, 250.0f}; }
    static AdSize AnchoredAdaptiveLandscape() { return {0.0f, 50.0f}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdapterState { NotReady = 0, Ready = 1 };
using AdapterStatusMap = std::map<std::string, AdapterState>;

// The two banner places the game uses.
enum class BannerSlot { Top, Rectangle };

// The ads SDK as the game's facade sees it. Every call returns at once; callbacks run later on the
// main thread.
class AdsBackend {
public:
    virtual ~AdsBackend() = default;

    virtual void Initialize(std::function<void(const AdapterStatusMap&)> done) = 0;
    virtual void SetTestDeviceIds(const std::vector<std::string>& ids) = 0;
    // Without consent only non-personalised ads are asked for.
    virtual void SetPersonalisedAds(bool allowed) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool InterstitialAvailable() const = 0;
    virtual void ShowInterstitial() = 0;

    virtual void LoadRewarded() = 0;
    virtual bool RewardedAvailable() const = 0;

    virtual void LoadAppOpen() = 0;
    virtual void ShowAppOpen() = 0;

    virtual void ShowBanner(BannerSlot slot, AdPosition position, AdSize size) = 0;
    virtual void HideBanner(BannerSlot slot) = 0;
};

} // namespace kits
