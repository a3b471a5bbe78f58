#pragma once

#include "engine/core/Component.h"

namespace engine {
class Slider;
class Text;
} // namespace engine

namespace game {

struct GunSpecification;

// One gun's description panel in the weapon shop. Its first child is the description area, whose
// children (by index) hold the cash and price texts, the gun's specification sliders and the lock.
class GunDescription : public engine::Behaviour {
    CONVOY_COMPONENT(GunDescription, engine::Behaviour)
public:
    int cash_index = 0;
    int price_index = 1;
    int gunSpecification_index = 2;
    int lockButton_index = 3;
    // Children of the specifications area.
    int damage_index = 0;
    int fireRate_index = 1;
    int accuracy_index = 2;
    int noOfClips_index = 3;

    // Found at creation.
    engine::Ref<engine::GameObject> descriptionParent;
    engine::Ref<engine::Text> cash;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::Slider> damage;
    engine::Ref<engine::Slider> fireRate;
    engine::Ref<engine::Slider> accuracy;
    engine::Ref<engine::Slider> noOfClips;
    engine::Ref<engine::GameObject> lockButton;

    void SetSpecification(const GunSpecification& values);
    void SetCash(int value);
    void SetPrice(int value);
    void ShowLock(bool shown);

    // Finds the parts by child index; runs at creation, and again for a panel that has not been
    // active yet (its creation waits for its first activation).
    void FindParts();
    bool HasParts() const { return descriptionParent.get() != nullptr; }

    void Awake() override;

    static void Reflect(engine::TypeBuilder<GunDescription>& t);
};

} // namespace game
