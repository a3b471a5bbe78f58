#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {
class AudioClip;
}

namespace kits::weapons {

// A weapon that takes ammunition from pickups.
class AmmoReceiver {
public:
    virtual ~AmmoReceiver() = default;
    // The weapon's number in the switcher's order.
    virtual int ammoWeaponNumber() const = 0;
    // Whether it is the weapon in the player's hands now.
    virtual bool ammoWeaponSelected() const = 0;
    // Adds up to `amount` rounds to the reserve; returns how many it took (0: already full).
    virtual int TakeAmmo(int amount) = 0;
};

// A box of rounds lying in the world. Tagged "Usable", it answers the use ray's "PickUpItem" with
// the player's object: the weapon it is for (or, for any weapon, the one in the player's hands)
// takes the rounds, a sound plays, and the box is gone. A box nobody can use stays where it is.
class AmmoPickup : public engine::Behaviour {
    CONVOY_COMPONENT(AmmoPickup, engine::Behaviour)
public:
    int weaponNumber = -1; // -1: whichever weapon is held
    int amount = 60;
    std::shared_ptr<engine::AudioClip> pickupSound;
    float pickupVolume = 1.0f;

    // Returns whether the rounds were taken.
    bool PickUpItem(engine::GameObject* player);

    void Awake() override;

    static void Reflect(engine::TypeBuilder<AmmoPickup>& t);
};

} // namespace kits::weapons
