/*
 * Shows one random child icon at a time and opens the store link an icon is named after when it is
 * clicked. OnEnable adds a click listener to each child with a button and starts the CycleIcons
 * sequence, which calls ShowRandomIcons after every wait. OnDisable takes the listeners off again,
 * using the list that OnEnable filled.
 */
#include "game/services/SetRandomGameIcons.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Button.h"
#include "kits/crosspromo/CrossPromotion.h"

#include <string>

namespace game {

CONVOY_REGISTER(SetRandomGameIcons)

void SetRandomGameIcons::Reflect(engine::TypeBuilder<SetRandomGameIcons>& t) {
    t.Field("delay", &SetRandomGameIcons::delay);
    t.Field("waitTime", &SetRandomGameIcons::waitTime);
    t.Operation("ShowRandomIcons", &SetRandomGameIcons::ShowRandomIcons);
}

void SetRandomGameIcons::Awake() { m_anim = GetComponent<engine::Animator>(); }

void SetRandomGameIcons::OnEnable() {
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::GameObject& icon = transform().GetChild(i)->gameObject();
        auto* button = icon.GetComponent<engine::Button>();
        if (!button) continue;
        // The name is copied into the listener, so a click does not need to reach back to the icon
        // or this strip.
        std::string link = icon.name();
        int id = button->onClick.AddListener([link] {
            kits::CrossPromotion* cp = kits::CrossPromotion::instance;
            if (cp)
                cp->OpenStoreLink(link);
            else
                engine::Log::Warning("game icons: no cross-promotion to check the link ", link);
        });
        // The id is kept so that OnDisable can remove this very listener; otherwise each
        // activation would add another and one click would open the link several times.
        listeners_.emplace_back(&icon, id);
    }
    StartSequence("CycleIcons", CycleIcons());
}

void SetRandomGameIcons::OnDisable() {
    // Each icon is tested because it may have been destroyed since its listener was added.
    for (auto& [icon, id] : listeners_)
        if (engine::GameObject* o = icon)
            if (auto* button = o->GetComponent<engine::Button>()) button->onClick.RemoveListener(id);
    listeners_.clear();
}

engine::Sequence SetRandomGameIcons::CycleIcons() {
    ShowRandomIcons();
    // Only the first icon gets the extra delay: with waitTime 5 and delay 2 it stays for 7
    // seconds, later ones for 5.
    co_await engine::WaitSeconds(waitTime + delay);
    for (;;) {
        ShowRandomIcons();
        co_await engine::WaitSeconds(waitTime);
    }
}

void SetRandomGameIcons::ShowRandomIcons() {
    int count = transform().childCount();
    if (count == 0) return;
    // Both bounds are included, so an empty strip has to return above: its range would be 0 to -1.
    // The same icon can be drawn twice running.
    randomNum = std::uniform_int_distribution<int>(0, count - 1)(random_);
    // Sets every child, so exactly one is active afterwards: of four icons with 2 drawn, 0, 1 and
    // 3 go off.
    for (int i = 0; i < count; ++i)
        transform().GetChild(i)->gameObject().SetActive(i == randomNum);
    if (engine::Animator* a = m_anim) a->SetTrigger("trigger");
}

} // namespace game
