#include "game/weapons/ArmouredWeaponBehaviour.h"

#include "engine/audio/AudioClip.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(ArmouredWeaponBehaviour)

bool ArmouredWeaponBehaviour::CheckForReload() { return false; }

void ArmouredWeaponBehaviour::Reflect(engine::TypeBuilder<ArmouredWeaponBehaviour>& t) {
    using W = ArmouredWeaponBehaviour;
    t.Field("unarmed", &W::unarmed);
    t.Field("weaponUnzoomXPosition", &W::weaponUnzoomXPosition);
    t.Field("weaponUnzoomYPosition", &W::weaponUnzoomYPosition);
    t.Field("weaponUnzoomZPosition", &W::weaponUnzoomZPosition);
    t.Field("weaponZoomXPosition", &W::weaponZoomXPosition);
    t.Field("weaponZoomYPosition", &W::weaponZoomYPosition);
    t.Field("weaponZoomZPosition", &W::weaponZoomZPosition);
    t.Field("weaponBackstabXPosition", &W::weaponBackstabXPosition);
    t.Field("weaponBackstabYPosition", &W::weaponBackstabYPosition);
    t.Field("weaponBackstabZPosition", &W::weaponBackstabZPosition);
    t.Field("crouchWalkYPosition", &W::crouchWalkYPosition);
    t.Field("weaponCrouchYPosition", &W::weaponCrouchYPosition);
    t.Field("weaponWalkYPosition", &W::weaponWalkYPosition);
    t.Field("weaponSprintXPosition", &W::weaponSprintXPosition);
    t.Field("weaponSprintYPosition", &W::weaponSprintYPosition);
    t.Field("weaponSprintZPosition", &W::weaponSprintZPosition);
    t.Field("zoomFOV", &W::zoomFOV);
    t.Field("zoomFOVDz", &W::zoomFOVDz);
    t.Field("sprintBobAmountX", &W::sprintBobAmountX);
    t.Field("walkBobAmountX", &W::walkBobAmountX);
    t.Field("pivotBob", &W::pivotBob);
    t.Field("strafeSideUnzoom", &W::strafeSideUnzoom);
    t.Field("strafeSideZoom", &W::strafeSideZoom);
    t.Field("strafeSideSprint", &W::strafeSideSprint);
    t.Field("kickBackAmtUnzoom", &W::kickBackAmtUnzoom);
    t.Field("kickBackAmtZoom", &W::kickBackAmtZoom);
    t.Field("pullBackAmt", &W::pullBackAmt);
    t.Field("fireHoldMult", &W::fireHoldMult);
    t.Field("idleSwayAmt", &W::idleSwayAmt);
    t.Field("swimIdleSwayAmt", &W::swimIdleSwayAmt);
    t.Field("zoomIdleSwayAmt", &W::zoomIdleSwayAmt);
    t.Field("shootFromBlock", &W::shootFromBlock);
    t.Field("readyTime", &W::readyTime);
    t.Field("PistolSprintAnim", &W::PistolSprintAnim);
    t.Field("canZoom", &W::canZoom);
    t.Field("canJumpZoom", &W::canJumpZoom);
    t.Field("zoomIsBlock", &W::zoomIsBlock);
    t.Field("onlyBlockMelee", &W::onlyBlockMelee);
    t.Field("hitCancelsBlock", &W::hitCancelsBlock);
    t.Field("blockDefenseAmt", &W::blockDefenseAmt);
    t.Field("blockCoverage", &W::blockCoverage);
    t.Field("blockSound", &W::blockSound);
    t.Field("showAimingCrosshair", &W::showAimingCrosshair);
    t.Field("showZoomedCrosshair", &W::showZoomedCrosshair);
    t.Field("fireRate", &W::fireRate);
    t.Field("meleeSwingDelay", &W::meleeSwingDelay);
    t.Field("reloadLastTime", &W::reloadLastTime);
    t.Operation("CheckForReload", &W::CheckForReload);
}

} // namespace game
