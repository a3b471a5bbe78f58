/*
 * Checks that a new object is active and two frames run.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace engine;

TEST(Smoke, CreatesAnObject) {
    Engine e;
    GameObject* o = GameObject::Create("a");
    EXPECT_TRUE(o->activeInHierarchy());
    e.RunFrames(2);
}
