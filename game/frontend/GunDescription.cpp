/*
 * Fills a weapon's description panel: cash, price, four specification sliders and a lock. Awake
 * finds the parts by child position, using the reflected indices, and the setters then write to
 * whichever parts were found. The layout has two levels, as the sliders sit in a panel of their
 * own inside the description area. Reordering children in the scene therefore means changing the
 * indices too.
 */
#include "game/frontend/GunDescription.h"

#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/frontend/GunSpecification.h"

#include <string>

namespace game {

CONVOY_REGISTER(GunDescription)

void GunSpecification::Reflect(engine::RecordBuilder<GunSpecification>& r) {
    r.Field("damage", &GunSpecification::damage);
    r.Field("fireRate", &GunSpecification::fireRate);
    r.Field("accuracy", &GunSpecification::accuracy);
    r.Field("noOfClips", &GunSpecification::noOfClips);
}

void GunDescription::Reflect(engine::TypeBuilder<GunDescription>& t) {
    t.Field("cash_index", &GunDescription::cash_index);
    t.Field("price_index", &GunDescription::price_index);
    t.Field("gunSpecification_index", &GunDescription::gunSpecification_index);
    t.Field("lockButton_index", &GunDescription::lockButton_index);
    t.Field("damage_index", &GunDescription::damage_index);
    t.Field("fireRate_index", &GunDescription::fireRate_index);
    t.Field("accuracy_index", &GunDescription::accuracy_index);
    t.Field("noOfClips_index", &GunDescription::noOfClips_index);
}

namespace {
// Child `index` of `parent`; a missing one is reported with the panel's path and skipped.
engine::GameObject* Child(engine::GameObject* parent, int index, const char* what) {
    // A missing parent returns quietly because it was already reported when it was looked up
    // itself. A lost slider panel thus gives one warning rather than four more for its sliders.
    if (!parent) return nullptr;
    engine::Transform* t = parent->transform().GetChild(index);
    if (!t) {
        engine::Log::Warning("GunDescription: '", parent->Path(), "' has no child ", index, " for the ",
                             what);
        return nullptr;
    }
    return &t->gameObject();
}

template <class T>
T* In(engine::GameObject* o) {
    // Accepts null so that it can wrap Child directly; a missing object simply yields a missing
    // component.
    return o ? o->GetComponentInChildren<T>(true) : nullptr;
}
} // namespace

void GunDescription::Awake() { FindParts(); }

void GunDescription::FindParts() {
    // The description area has to be the first child of this object, as its position is fixed here
    // and not set by an index.
    engine::Transform* first = transform().GetChild(0);
    if (!first) {
        engine::Log::Warning("GunDescription: '", gameObject().Path(), "' has no description area");
        // Leaving here keeps all links as they were, so setters called on a panel that never had
        // its parts found do nothing.
        return;
    }
    descriptionParent = &first->gameObject();
    cash = In<engine::Text>(Child(descriptionParent, cash_index, "cash text"));
    price = In<engine::Text>(Child(descriptionParent, price_index, "price text"));
    engine::GameObject* sliders = Child(descriptionParent, gunSpecification_index, "slider panel");
    // These four indices count within the slider panel, while the cash, price, panel and lock
    // indices count within the description area.
    damage = In<engine::Slider>(Child(sliders, damage_index, "damage slider"));
    fireRate = In<engine::Slider>(Child(sliders, fireRate_index, "fire-rate slider"));
    accuracy = In<engine::Slider>(Child(sliders, accuracy_index, "accuracy slider"));
    noOfClips = In<engine::Slider>(Child(sliders, noOfClips_index, "clips slider"));
    // The lock is kept as a whole object, not a component, because ShowLock switches it on and
    // off.
    lockButton = Child(descriptionParent, lockButton_index, "lock");
}

void GunDescription::SetSpecification(const GunSpecification& values) {
    // Each slider is checked on its own, so one missing part does not stop the others from being
    // filled.
    if (engine::Slider* s = damage) s->SetValueWithoutNotify(values.damage);
    if (engine::Slider* s = fireRate) s->SetValueWithoutNotify(values.fireRate);
    if (engine::Slider* s = accuracy) s->SetValueWithoutNotify(values.accuracy);
    if (engine::Slider* s = noOfClips) s->SetValueWithoutNotify(values.noOfClips);
}

void GunDescription::SetCash(int value) {
    // Writes the bare integer with no separators or currency sign: 12500 shows as "12500".
    if (engine::Text* t = cash) t->SetText(std::to_string(value));
}

void GunDescription::SetPrice(int value) {
    if (engine::Text* t = price) t->SetText(std::to_string(value));
}

void GunDescription::ShowLock(bool shown) {
    if (engine::GameObject* o = lockButton) o->SetActive(shown);
}

} // namespace game
