#pragma once

#include "engine/core/Component.h"

namespace game {

class ArmouredVanController;

// On the van the player drives before a convoy battle: notes which waypoint of the van route it
// has come to, so that the armoured van that takes over knows where on the route it stands.
class VanController : public engine::Behaviour {
    CONVOY_COMPONENT(VanController, engine::Behaviour)
public:
    // The last waypoint driven through, unless the one recorded before is nearer now.
    int currentWaypoint = 0;
    engine::Ref<engine::Transform> waypointManagerParent;
    engine::Ref<ArmouredVanController> m_armouredVanController;

    // The hand-over: the robbers-attack pop-up shows and the armoured van takes this van's place.
    void ActivateAIVehicle();

    void OnEnable() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<VanController>& t);

private:
    // The route's child that `object` is, or is inside; -1 when it is not on the route.
    int WaypointNumber(engine::GameObject& object) const;
};

} // namespace game
