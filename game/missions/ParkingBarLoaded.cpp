/*
 * Fills a UI image in fixed steps, one per frame, then advances the level's task and switches its
 * own object off. Awake finds the image and Start looks up the level controller; each enabling
 * sets the fill back to 0 and runs Fill again.
 */
#include "game/missions/ParkingBarLoaded.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Image.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"

namespace game {

CONVOY_REGISTER(ParkingBarLoaded)

void ParkingBarLoaded::Reflect(engine::TypeBuilder<ParkingBarLoaded>& t) {
    t.Field("levelController", &ParkingBarLoaded::levelController);
    t.Field("fillBar", &ParkingBarLoaded::fillBar);
}

void ParkingBarLoaded::Awake() {
    engine::Transform& bar = transform();
    if (bar.childCount() > 0 && bar.GetChild(0)->childCount() > 0)
        fillBar = bar.GetChild(0)->GetChild(0)->GetComponent<engine::Image>();
}

void ParkingBarLoaded::Start() {
    if (GameController* gc = GameController::instance) levelController = gc->m_levelController;
}

void ParkingBarLoaded::OnEnable() {
    Show(0.0f);
    StartSequence(Fill());
}

// fill_ is kept even without an image, so the steps and the task change do not depend on one.
void ParkingBarLoaded::Show(float amount) {
    fill_ = amount;
    if (engine::Image* image = fillBar) image->SetFillAmount(amount);
}

engine::Sequence ParkingBarLoaded::Fill() {
    // Counted in steps, so that rounding cannot add a fifteenth frame.
    int steps = 0;
    // The float division may come out just under 14; adding 0.5 before the cast rounds it to 14
    // instead of cutting it to 13.
    const int full = static_cast<int>(FullAt / FillStep + 0.5f);
    while (steps < full) {
        ++steps;
        Show(static_cast<float>(steps) * FillStep);
        co_await engine::NextFrame();
    }
    while (!levelController)
        co_await engine::NextFrame();
    levelController->ChangeTask();
    gameObject().SetActive(false);
}

} // namespace game
