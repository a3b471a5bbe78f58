/*
 * Runs free mode as an endless round of robber waves. Enabling the object reads the environments
 * and their spawn points from the hierarchy and starts a wave; each removed robber is scored and
 * his body kept for a while, and an emptied list brings the next wave in the next environment.
 * `envNo` ties it together: it selects the spawn points, the list of living robbers and the task
 * object the screen pointer aims at. The children's order is therefore part of the data: child 1
 * holds the environments and child 2 the matching tasks.
 */
#include "game/world/OpenWorldController.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "engine/serialize/Template.h"
#include "engine/ui/Text.h"
#include "game/core/PrefKeys.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "kits/fps/NpcAI.h"
#include "kits/indicator/OffScreenIndicator.h"

#include <algorithm>
#include <string>

namespace game {

CONVOY_REGISTER(OpenWorldController)

void OpenWorldEnvironment::Reflect(engine::RecordBuilder<OpenWorldEnvironment>& r) {
    // Spawn points and living robbers are not registered, as OnEnable and SpawnEnemies fill them
    // at run time.
    r.Field("env", &OpenWorldEnvironment::env);
}

void OpenWorldController::Reflect(engine::TypeBuilder<OpenWorldController>& t) {
    using C = OpenWorldController;
    t.Field("enemyTemplates", &C::enemyTemplates);
    t.Field("envNo", &C::envNo);
    t.Field("enemyTemplateNo", &C::enemyTemplateNo);
    t.Field("maxBodies", &C::maxBodies);
    t.Field("enemyHuntRange", &C::enemyHuntRange);
    t.Field("envPointerStyle", &C::envPointerStyle);
    t.Field("m_OffScreenIndicator", &C::m_OffScreenIndicator);
    t.Field("waveText", &C::waveText);
    t.Field("killsText", &C::killsText);
    t.Operation("SpawnEnemies", &C::SpawnEnemies);
    t.Operation("RemoveEnemy", &C::RemoveEnemy);
}

void OpenWorldController::Start() {
    // No task hands free mode's player a gun: the one chosen in the weapon panel comes out now that
    // the player is on foot.
    if (LevelsUIManager* ui = LevelsUIManager::instance) ui->InitWeapons();
    // The first wave may have come before the HUD was there to point at it.
    if (!pointedAt_) PointAtTheFight();
}

void OpenWorldController::OnEnable() {
    // Enabling again rebuilds the environments with empty robber lists, while the wave and kill
    // counts carry on.
    openWorldEnvironments.clear();
    enemyParent = transform().childCount() > 1 ? transform().GetChild(1) : nullptr;
    if (engine::Transform* parent = enemyParent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            OpenWorldEnvironment e;
            engine::Transform* env = parent->GetChild(i);
            e.env = &env->gameObject();
            for (int j = 0; j < env->childCount(); ++j)
                e.enemySpawnPoints.emplace_back(env->GetChild(j));
            openWorldEnvironments.push_back(std::move(e));
        }
    }
    SpawnEnemies();
}

engine::GameObject* OpenWorldController::getCurrentTask() const {
    if (transform().childCount() < 3) return nullptr;
    engine::Transform* tasks = transform().GetChild(2);
    // Environment and task are paired by index alone. An environment with no task at its index
    // yields null, and then nothing is pointed at.
    return envNo >= 0 && envNo < tasks->childCount() ? &tasks->GetChild(envNo)->gameObject() : nullptr;
}

void OpenWorldController::SpawnEnemies() {
    const int envCount = static_cast<int>(openWorldEnvironments.size());
    // Both counts are divisors in the remainders below, so neither may be zero.
    if (envCount == 0 || enemyTemplates.empty()) {
        engine::Log::Error("OpenWorldController on '", gameObject().Path(), "': ",
                           envCount == 0 ? "no environments (child 1)" : "no robber templates", "; no wave");
        return;
    }
    // An environment without spawn points is passed over (once round at most).
    for (int tries = 0; tries < envCount; ++tries) {
        // The index moves on before use, so the stored value names the previous environment: with
        // three of them, 2 leads to 0.
        envNo = (envNo + 1) % envCount;
        if (!openWorldEnvironments[static_cast<size_t>(envNo)].enemySpawnPoints.empty()) break;
        engine::Log::Error("OpenWorldController on '", gameObject().Path(), "': environment ", envNo,
                           " has no spawn points; its wave is skipped");
        // The last try has failed too, so no wave is counted and the score stays as it is.
        if (tries == envCount - 1) return;
    }
    OpenWorldEnvironment& env = openWorldEnvironments[static_cast<size_t>(envNo)];
    const int points = static_cast<int>(env.enemySpawnPoints.size());
    noOfEnemies = std::uniform_int_distribution<int>(MinWave, MaxWave)(random_);
    // A random start followed by consecutive points keeps robbers apart until the points run out.
    // With four points and a start of 3 they take 3, 0, 1, 2, and then 3 again.
    const int start = std::uniform_int_distribution<int>(0, points - 1)(random_);
    const int templates = static_cast<int>(enemyTemplates.size());
    env.enemies.clear();
    for (int i = 0; i < noOfEnemies; ++i) {
        // Templates rotate across waves too, because the index is a member and is not reset here.
        enemyTemplateNo = (enemyTemplateNo + 1) % templates;
        engine::Transform* point = env.enemySpawnPoints[static_cast<size_t>((start + i) % points)];
        // A missing point or a failed spawn makes the wave smaller than `noOfEnemies`; the list's
        // size is the real number.
        if (!point) continue;
        engine::GameObject* robber = engine::Instantiate(enemyTemplates[static_cast<size_t>(enemyTemplateNo)],
                                                         point->position(), point->rotation(), point);
        if (!robber) continue;
        // Zero or less leaves the hunt range the template came with.
        if (enemyHuntRange > 0)
            if (auto* ai = robber->GetComponent<kits::fps::NpcAI>()) ai->huntRange = enemyHuntRange;
        env.enemies.emplace_back(robber);
    }
    ++wave_;
    engine::EventLog::Write("free mode wave " + std::to_string(wave_) + " of " + std::to_string(env.enemies.size()) +
                            " in " + (env.env ? env.env->name() : std::string("?")));
    // The record counts waves begun, not waves cleared.
    if (wave_ > engine::Prefs::GetInt(PrefKeys::FreeModeBestWave)) engine::Prefs::SetInt(PrefKeys::FreeModeBestWave, wave_);
    ShowScore();
    PointAtTheFight();
}

void OpenWorldController::OnDisable() {
    if (kits::indicator::OffScreenIndicator* pointers = indicator(); pointers && pointedAt_)
        pointers->RemoveIndicator(pointedAt_.get());
    // Forgetting the target lets the next call to PointAtTheFight add a fresh pointer.
    pointedAt_ = nullptr;
}

kits::indicator::OffScreenIndicator* OpenWorldController::indicator() const {
    // Looked up on every call, this object's own indicator first, so one that appears later is
    // still found.
    if (m_OffScreenIndicator) return m_OffScreenIndicator.get();
    GameController* gc = GameController::instance;
    return gc ? gc->m_OffScreenIndicator.get() : nullptr;
}

void OpenWorldController::PointAtTheFight() {
    kits::indicator::OffScreenIndicator* pointers = indicator();
    // A negative style turns the pointer off.
    if (!pointers || envPointerStyle < 0) return;
    // The old pointer has to go before `pointedAt_` is overwritten, since that is the key used to
    // remove it.
    if (pointedAt_) pointers->RemoveIndicator(pointedAt_.get());
    engine::GameObject* task = getCurrentTask();
    pointedAt_ = task ? &task->transform() : nullptr;
    if (pointedAt_) pointers->AddIndicator(pointedAt_.get(), envPointerStyle);
}

void OpenWorldController::RemoveEnemy(engine::GameObject* enemyToRemove) {
    if (envNo < 0 || envNo >= static_cast<int>(openWorldEnvironments.size())) return;
    auto& enemies = openWorldEnvironments[static_cast<size_t>(envNo)].enemies;
    const auto before = enemies.size();
    // Robbers that no longer exist are swept out as well, so they cannot hold up the next wave.
    // Passing null does only this sweep and scores no kill.
    std::erase_if(enemies, [enemyToRemove](const auto& e) { return !e || e.get() == enemyToRemove; });
    if (enemies.size() < before && enemyToRemove) {
        ++robbersDown_;
        if (robbersDown_ > engine::Prefs::GetInt(PrefKeys::FreeModeBestKills))
            engine::Prefs::SetInt(PrefKeys::FreeModeBestKills, robbersDown_);
        KeepBody(enemyToRemove);
    }
    ShowScore();
    // Kept last because SpawnEnemies moves `envNo` on, after which `enemies` still refers to the
    // previous environment's list.
    if (enemies.empty()) SpawnEnemies();
}

// A robber's body is his dead replacement, or the robber himself gone limp.
void OpenWorldController::KeepBody(engine::GameObject* robber) {
    engine::GameObject* body = robber;
    // A replacement must already be in `dead` when the robber is removed, or the robber himself is
    // queued as the body.
    if (auto* health = robber->GetComponent<EnemyVehicleCharacterDamage>(); health && health->dead)
        body = &health->dead->gameObject();
    bodies_.emplace_back(body);
    // Bodies already gone are dropped first so that they don't use up places.
    std::erase_if(bodies_, [](const auto& b) { return !b; });
    // The oldest goes first: with a limit of 5, the sixth body removes the first. A limit of 0 or
    // less removes even the body just added.
    while (static_cast<int>(bodies_.size()) > std::max(maxBodies, 0)) {
        engine::Destroy(bodies_.front().get());
        bodies_.pop_front();
    }
}

void OpenWorldController::ShowScore() {
    // Either text may be absent; the other is still updated.
    if (engine::Text* text = waveText) text->SetText("WAVE " + std::to_string(wave_));
    if (engine::Text* text = killsText) text->SetText(std::to_string(robbersDown_) + " DOWN");
}

} // namespace game
