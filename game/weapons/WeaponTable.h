#pragma once

#include "game/frontend/GunSpecification.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ReadContext;
template <class A>
struct AssetLoader;
} // namespace engine

namespace game {

// One weapon's balance: what it deals, how fast, how straight, how much it holds.
struct WeaponStats {
    std::string name;
    bool shop = false;         // listed in the weapon shop, in table order
    int damage = 10;           // per pellet
    int projectileCount = 1;   // pellets per shot
    float fireRate = 0.1f;     // seconds between shots
    float shotSpread = 0.02f;  // spread of a pellet (sideways per unit forward)
    float range = 100.0f;      // metres
    int force = 200;           // push on bodies hit
    int bulletsPerClip = 30;
    int bulletsToReload = 30;  // equal to the clip (the default): a magazine; fewer: shell by shell
    int ammo = 120;            // reserve at the start
    int maxAmmo = 240;
    float reloadTime = 1.75f;  // per magazine, or per batch of shells
    bool semiAuto = false;
    bool burstFire = false;
    int burstShots = 3;
    bool useRecoilIncrease = false;
};

// The weapons' balance table, one file in content that the weapons and the shop's sliders both
// read. Values out of range are reported once, when the file loads, and clamped.
class WeaponTable {
public:
    std::string path;
    std::vector<WeaponStats> weapons;

    const WeaponStats* Find(std::string_view name) const;
    // The shop's guns, in order.
    std::vector<const WeaponStats*> ShopGuns() const;
    // The shop's four slider values (0..1) of each shop gun, each relative to the best in the shop:
    // damage per shot, shots per second, accuracy, magazines carried.
    std::vector<GunSpecification> ShopSpecifications() const;

    // From the JSON text of a table: {"weapons": [{"name": "pistol", ...}, ...]}. Problems go to
    // `problems`; a table is still built from what can be used.
    static std::shared_ptr<WeaponTable> Parse(const std::string& text, const std::string& path,
                                              std::vector<std::string>& problems);
    static std::shared_ptr<WeaponTable> Load(const std::string& path, engine::ReadContext& ctx);
};

} // namespace game

template <>
struct engine::AssetLoader<game::WeaponTable> {
    static std::shared_ptr<game::WeaponTable> Load(const std::string& path, engine::ReadContext& ctx) {
        return game::WeaponTable::Load(path, ctx);
    }
};
