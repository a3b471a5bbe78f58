#include "game/missions/MissionCheckPoints.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"

namespace game {

CONVOY_REGISTER(MissionCheckPoints)

void MissionCheckPoints::Reflect(engine::TypeBuilder<MissionCheckPoints>& t) {
    using M = MissionCheckPoints;
    t.Field("parkingArea", &M::parkingArea);
    t.Field("notification", &M::notification);
    t.Field("checkPointsParent", &M::checkPointsParent);
    t.Field("checkPoints", &M::checkPoints);
    t.Field("checkPointMiss", &M::checkPointMiss);
    t.Operation("ShowNotification", &M::ShowNotification);
    t.Operation("RemoveCheckpoint", &M::RemoveCheckpoint);
}

namespace {
// Marks an engine whose scene loads reset the shared count; added with the first checkpoint.
struct RouteCountReset : engine::EngineSystem {};
} // namespace

void MissionCheckPoints::Awake() {
    engine::Engine& e = engine::Engine::Current();
    if (!e.GetSystem<RouteCountReset>()) {
        e.AddSystem<RouteCountReset>();
        checkPointsCount = 0;
        e.AddSceneLoadingHook([] { checkPointsCount = 0; });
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

void MissionCheckPoints::OnTriggerEnter(engine::Collider& other) {
    static const std::string playerLayer = "Player";
    if (other.gameObject().layer() != engine::Engine::Current().NameToLayer(playerLayer)) return;
    const int position = transform().GetSiblingIndex();
    if (position != checkPointsCount) {
        ShowNotification();
        return;
    }
    checkPointsCount = position + 1;
    if (checkPointsCount == static_cast<int>(checkPoints.size())) {
        if (engine::GameObject* area = parkingArea) area->SetActive(true);
        checkPointsCount = 0;
    }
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

void MissionCheckPoints::RemoveCheckpoint() { gameObject().SetActive(false); }

} // namespace game
