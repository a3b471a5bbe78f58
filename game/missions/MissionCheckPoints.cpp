/*
 * Runs a route of gates that the player must drive through in sibling order, ending at a parking
 * area. The gates share one count, which is the sibling index of the gate due next. Each gate
 * compares its own index with it every frame and switches its indicator, map dot and route on or
 * off when the answer changes. Entering the due gate advances the count; entering another one only
 * shows a notification. Gates must stay siblings under one parent, with nothing else among them,
 * since positions there are the order.
 */
#include "game/missions/MissionCheckPoints.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"
#include "game/missions/GameController.h"
#include "kits/indicator/OffScreenIndicator.h"
#include "kits/minimap/MiniMap.h"
#include "kits/minimap/MiniMapItem.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(MissionCheckPoints)

void MissionCheckPoints::Reflect(engine::TypeBuilder<MissionCheckPoints>& t) {
    using M = MissionCheckPoints;
    t.Field("parkingArea", &M::parkingArea);
    t.Field("notification", &M::notification);
    t.Field("checkPointsParent", &M::checkPointsParent);
    t.Field("checkPoints", &M::checkPoints);
    t.Field("checkPointMiss", &M::checkPointMiss);
    t.Field("indicatorId", &M::indicatorId);
    t.Operation("ShowNotification", &M::ShowNotification);
    t.Operation("RemoveCheckpoint", &M::RemoveCheckpoint);
}

namespace {
// The gates' yellow; the next one is drawn larger and kept in view.
constexpr engine::Color MapColor{1.0f, 0.85f, 0.2f, 1.0f};
constexpr float MapDotSize = 9.0f;
constexpr float MapNextSize = 15.0f;

// Marks an engine whose scene loads reset the shared count; added with the first checkpoint.
struct RouteCountReset : engine::EngineSystem {};
} // namespace

// The marker system makes the reset run once per engine, however many gates wake. The hook
// captures nothing, so it may outlive the gate that added it.
void MissionCheckPoints::Awake() {
    engine::Engine& e = engine::Engine::Current();
    if (!e.GetSystem<RouteCountReset>()) {
        e.AddSystem<RouteCountReset>();
        checkPointsCount = 0;
        e.AddSceneLoadingHook([] { checkPointsCount = 0; });
    }
    if (!GetComponent<kits::minimap::MiniMapItem>()) {
        auto* item = gameObject().AddComponent<kits::minimap::MiniMapItem>();
        item->color = MapColor;
        item->size = MapDotSize;
    }
}

void MissionCheckPoints::Start() {
    if (engine::GameObject* area = parkingArea) area->SetActive(false);
    checkPointsParent = transform().parent();
    checkPoints.clear();
    if (engine::Transform* parent = checkPointsParent)
        for (engine::Transform* child : parent->children())
            checkPoints.emplace_back(child);
}

// The collider test matters once the count is back at 0: a just-passed gate at index 0 would
// otherwise count as next again until it is deactivated.
bool MissionCheckPoints::IsNext() const {
    auto* sphere = GetComponent<engine::SphereCollider>();
    return (!sphere || sphere->enabled()) && transform().GetSiblingIndex() == checkPointsCount;
}

void MissionCheckPoints::Update() {
    const bool next = IsNext();
    if (next != guiding_) Guide(next);
}

void MissionCheckPoints::OnDisable() {
    if (guiding_) Guide(false);
}

// Without a GameController it returns before guiding_ changes, so Update tries again next frame.
// Switching off leaves the map route alone, because the next gate or the parking area replaces it.
bool MissionCheckPoints::Guide(bool on) {
    GameController* gc = GameController::instance;
    if (!gc) return false;
    if (kits::indicator::OffScreenIndicator* indicator = gc->m_OffScreenIndicator) {
        // The inner max keeps the upper bound from falling below 0: with 3 styles an id of 5
        // becomes 2, and with none it becomes 0.
        if (on)
            indicator->AddIndicator(&transform(), std::clamp(indicatorId, 0, std::max(0, indicator->StyleCount() - 1)));
        else
            indicator->RemoveIndicator(&transform());
    }
    if (auto* item = GetComponent<kits::minimap::MiniMapItem>()) {
        item->keepInView = on;
        item->size = on ? MapNextSize : MapDotSize;
    }
    if (on) RouteFrom(transform().GetSiblingIndex());
    guiding_ = on;
    return true;
}

// An index equal to the child count adds no gates and leaves just the parking area, if one is set.
void MissionCheckPoints::RouteFrom(int index) {
    GameController* gc = GameController::instance;
    kits::minimap::MiniMap* map = gc ? gc->miniMap.get() : nullptr;
    if (!map) return;
    std::vector<engine::Ref<engine::Transform>> route;
    if (engine::Transform* parent = transform().parent())
        for (int i = std::max(index, 0); i < parent->childCount(); ++i)
            route.emplace_back(parent->GetChild(i));
    if (engine::GameObject* area = parkingArea) route.emplace_back(&area->transform());
    map->SetRoute(std::move(route));
}

void MissionCheckPoints::OnTriggerEnter(engine::Collider& other) {
    static const std::string playerLayer = "Player";
    if (other.gameObject().layer() != engine::Engine::Current().NameToLayer(playerLayer)) return;
    const int position = transform().GetSiblingIndex();
    if (position != checkPointsCount) {
        ShowNotification();
        return;
    }
    // With 4 gates, passing index 3 makes the count 4, which opens the parking area and returns
    // the count to 0.
    checkPointsCount = position + 1;
    if (checkPointsCount == static_cast<int>(checkPoints.size())) {
        if (engine::GameObject* area = parkingArea) area->SetActive(true);
        checkPointsCount = 0;
        // On to the destination.
        RouteFrom(static_cast<int>(checkPoints.size()));
    }
    // Disabled at once, as the gate stays active until RemoveDelay has passed and a second entry
    // would be reported as a miss.
    if (auto* sphere = GetComponent<engine::SphereCollider>()) sphere->SetEnabled(false);
    Invoke("RemoveCheckpoint", RemoveDelay);
}

void MissionCheckPoints::ShowNotification() {
    engine::GameObject* panel = notification;
    if (!panel) return;
    panel->SetActive(true);
    if (panel->transform().childCount() > 0)
        if (auto* text = panel->transform().GetChild(0)->GetComponent<engine::Text>())
            text->SetText(checkPointMiss);
}

// Deactivates rather than destroys, so the sibling indices of the later gates don't shift.
void MissionCheckPoints::RemoveCheckpoint() { gameObject().SetActive(false); }

} // namespace game
