/*
 * Acts as the hub between the player's body and the weapon in hand. Awake looks for the switcher
 * on this object and for the controller, input and walker under the same root, keeping references
 * that are already set. After that two flows run: a selection, from the HUD or the keys, goes to
 * the switcher, and OnWeaponSelected ties the new weapon to the body; meanwhile Update copies
 * input and posture into the weapon's controls and then reads the selection keys. Any of the four
 * references may be null, so each use checks first.
 */
#include "game/weapons/PlayerWeapons.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/PrefKeys.h"
#include "kits/touch/TouchControls.h"
#include "game/fps/ArmouredGunController.h"
#include "game/fps/ArmouredInputControl.h"
#include "game/fps/ArmouredIronsights.h"
#include "game/fps/ArmouredRigidbody.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/weapons/ExplosiveObject.h"

namespace game {

CONVOY_REGISTER(PlayerWeapons)

void PlayerWeapons::Reflect(engine::TypeBuilder<PlayerWeapons>& t) {
    t.Field("m_switcher", &PlayerWeapons::m_switcher);
    t.Field("m_player", &PlayerWeapons::m_player);
    t.Field("m_input", &PlayerWeapons::m_input);
    t.Field("m_walker", &PlayerWeapons::m_walker);
    t.Field("grenadeWeapon", &PlayerWeapons::grenadeWeapon);
    t.Operation("SelectWeapon", &PlayerWeapons::SelectWeapon);
}

void PlayerWeapons::Awake() {
    // The player's body is a sibling branch of the camera that holds the guns.
    engine::GameObject& root = transform().root().gameObject();
    if (!m_switcher) m_switcher = GetComponent<kits::weapons::WeaponSwitcher>();
    if (!m_player) m_player = root.GetComponentInChildren<ArmouredGunController>(true);
    if (!m_input) m_input = root.GetComponentInChildren<ArmouredInputControl>(true);
    if (!m_walker) m_walker = root.GetComponentInChildren<ArmouredRigidbody>(true);
    if (m_switcher && !m_switcher->playerObj) m_switcher->playerObj = &gameObject();
}

// Null when there is no switcher, no weapon object, or an object without the behaviour; Update
// then skips its whole frame.
ArmouredWeaponBehaviour* PlayerWeapons::current() const {
    engine::GameObject* w = m_switcher ? m_switcher->currentWeaponObject() : nullptr;
    return w ? w->GetComponent<ArmouredWeaponBehaviour>() : nullptr;
}

// Also records the choice as the switcher's firstWeapon. The grenade key calls the switcher
// directly, so a grenade leaves firstWeapon as it was.
void PlayerWeapons::SelectWeapon(int weaponNo) {
    kits::weapons::WeaponSwitcher* s = m_switcher;
    if (!s) return;
    s->firstWeapon = weaponNo;
    s->SelectWeapon(weaponNo);
}

// Returns the first slot whose object carries a RocketConfig, passing over empty slots. The result
// is -1 when there is none or no switcher, and PrepareRocket turns that value down.
int PlayerWeapons::LauncherWeapon() const {
    const kits::weapons::WeaponSwitcher* s = m_switcher;
    for (int i = 0; s && i < s->weaponCount(); ++i)
        if (engine::GameObject* w = s->weaponOrder[static_cast<size_t>(i)].get(); w && w->GetComponent<RocketConfig>())
            return i;
    return -1;
}

// Arms the launcher in slot `index` but does not select it. An index out of range, an empty slot
// or a weapon without RocketConfig logs a warning and returns null.
engine::Component* PlayerWeapons::PrepareRocket(int index) {
    kits::weapons::WeaponSwitcher* s = m_switcher;
    engine::GameObject* launcher =
        s && index >= 0 && index < s->weaponCount() ? s->weaponOrder[static_cast<size_t>(index)].get() : nullptr;
    RocketConfig* rocket = launcher ? launcher->GetComponent<RocketConfig>() : nullptr;
    if (!rocket) {
        engine::Log::Warning("PlayerWeapons: weapon ", index, " has no rocket configuration");
        return nullptr;
    }
    // The gun in hand comes back once the target is down; re-arming keeps the one remembered.
    if (s->currentWeapon() >= 0 && s->currentWeapon() != index) rocket->prevWeapon = s->currentWeapon();
    // With gun 2 in hand and the launcher in slot 8, prevWeapon is 2 by now; a second call with 8
    // already in hand skips the line above and leaves it at 2.
    rocket->HandedOver();
    return rocket;
}

void PlayerWeapons::SetCrouchHold(bool hold) {
    if (ArmouredInputControl* in = m_input) in->crouchHold = hold;
}

// A null object or one without the behaviour returns early, so body and sights stay tied to the
// weapon before it.
void PlayerWeapons::OnWeaponSelected(engine::GameObject* weapon, int) {
    ArmouredWeaponBehaviour* w = weapon ? weapon->GetComponent<ArmouredWeaponBehaviour>() : nullptr;
    if (!w) return;
    if (ArmouredGunController* p = m_player) {
        p->WeaponBehaviorComponent = w;
        w->playerObj = &p->gameObject();
    }
    if (ArmouredRigidbody* walker = m_walker) {
        walker->WeaponBehaviorComponent = w;
        if (walker->CameraObj) w->mainCamTransform = &walker->CameraObj->transform();
        if (walker->capsule()) w->capsule = walker->capsule();
    }
    for (ArmouredIronsights* sights : transform().root().gameObject().GetComponentsInChildren<ArmouredIronsights>(true))
        sights->WeaponBehaviorComponent = w;
}

// The number keys take out the guns the player owns; the grenade key takes out the grenade and,
// pressed again, puts it back.
void PlayerWeapons::SelectByKeys() {
    const ArmouredInputControl* in = m_input;
    kits::weapons::WeaponSwitcher* s = m_switcher;
    if (!in || !s) return;
    // Slot 0 of the switcher is empty hands, so the shop's gun i is weapon i + 1, as on the HUD.
    for (int gun = 0; gun < 6; ++gun)
        if (kits::touch::TouchControls::GetButtonDown("Select Weapon " + std::to_string(gun + 1)) &&
            engine::Prefs::GetInt(PrefKeys::Gun(gun)) == 1)
            SelectWeapon(gun + 1);
    // The toggle acts on the press, not the hold: grenadeHeld_ keeps last frame's state, so a key
    // held for 60 frames switches once. It is updated even when the slot is out of range.
    bool grenade = in->grenadeHold;
    if (grenade && !grenadeHeld_ && grenadeWeapon >= 0 && grenadeWeapon < s->weaponCount()) {
        if (s->currentWeapon() == grenadeWeapon)
            s->SelectPreviousWeapon();
        else
            s->SelectWeapon(grenadeWeapon);
    }
    grenadeHeld_ = grenade;
}

void PlayerWeapons::Update() {
    ArmouredWeaponBehaviour* w = current();
    if (!w) return;
    // Built afresh every frame, so a missing input, controller or walker leaves its fields at
    // their defaults instead of last frame's values.
    ArmouredWeaponBehaviour::Controls c;
    if (const ArmouredInputControl* in = m_input) {
        c.fireHold = in->fireHold;
        c.reloadPress = in->reloadPress;
        c.fireModePress = in->fireModePress || in->xboxDpadUpPress;
        c.meleePress = in->meleePress;
    }
    if (const ArmouredGunController* p = m_player) {
        c.zoomed = p->zoomed;
        c.canBackstab = p->canBackstab;
        // Health is fractional: 0.5 points already hides the weapon. The walker's own wish to hide
        // is or-ed in below, so this must be set first.
        c.hideWeapon = p->hitPoints < 1.0f;
    }
    if (const ArmouredRigidbody* walker = m_walker) {
        c.sprinting = walker->sprintActive;
        c.crouched = walker->crouched;
        c.moving = walker->moving;
        c.hideWeapon = c.hideWeapon || walker->hideWeapon;
        c.underWater = walker->holdingBreath;
    }
    // Handed over before SelectByKeys, which may change the weapon in hand; these controls belong
    // to the one fetched at the top.
    w->controls = c;
    SelectByKeys();
    for (ArmouredIronsights* sights : transform().root().gameObject().GetComponentsInChildren<ArmouredIronsights>(true))
        sights->reloading = w->reloading;
}

} // namespace game
