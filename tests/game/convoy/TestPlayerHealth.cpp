#include "TestPlayerHealth.h"

#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"

#include <algorithm>

namespace convoytest {

CONVOY_REGISTER(TestPlayerHealth)
CONVOY_REGISTER(ShowCounter)

void TestPlayerHealth::Reflect(engine::TypeBuilder<TestPlayerHealth>& t) {
    t.Field("hitPoints", &TestPlayerHealth::hitPoints);
    t.Operation("ApplyDamage", &TestPlayerHealth::ApplyDamage);
}

void TestPlayerHealth::ApplyDamage(float amount) {
    hits.push_back(amount);
    hitTimes.push_back(engine::Time::Now());
    hitPoints = std::max(hitPoints - amount, 0.0f);
}

} // namespace convoytest
