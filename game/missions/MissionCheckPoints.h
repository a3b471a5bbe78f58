#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace game {

// One checkpoint of a driving route. The checkpoints of a route are the children of one parent and
// must be passed in hierarchy order: passing the next one counts it and removes it a second later,
// hitting a later one first shows the missed-checkpoint message and counts nothing. Passing the last
// one shows the route's destination or parking spot.
//
// The next checkpoint to pass guides the driver: it takes the off-screen pointer (style
// `indicatorId`, a marker over the gate while it is in view), and the minimap draws the route from
// the vehicle through it and the checkpoints after it to the destination. Every checkpoint shows as
// a dot on the minimap; the next one stays at the map's edge while out of range.
class MissionCheckPoints : public engine::Behaviour {
    CONVOY_COMPONENT(MissionCheckPoints, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> parkingArea;
    // The HUD notification; its first child carries the message text.
    engine::Ref<engine::GameObject> notification;
    // Checkpoints of the current route passed so far; 0 at every scene load and after a route.
    static inline int checkPointsCount = 0;
    engine::Ref<engine::Transform> checkPointsParent;
    std::vector<engine::Ref<engine::Transform>> checkPoints;
    std::string checkPointMiss = "YOU MISSED THE PREVIOUS CHECKPOINT";
    int indicatorId = 3;

    // Whether this checkpoint is the one to pass next.
    bool IsNext() const;
    bool guiding() const { return guiding_; }

    static constexpr float RemoveDelay = 1.0f;

    void ShowNotification();
    void RemoveCheckpoint();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<MissionCheckPoints>& t);

private:
    // Takes or gives up the pointer and the route; false while the scene has no GameController yet.
    bool Guide(bool on);
    void RouteFrom(int index);

    bool guiding_ = false;
};

} // namespace game
