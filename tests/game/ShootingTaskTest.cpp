/*
 * Checks how a shooting task decides that its robbers are down, how a crashed car burns and goes
 * away, and how a crouch zone puts its text on screen. The fixture wires a level UI to a blink
 * panel that starts switched off, so the panel becoming active is the sign that a task has ended.
 * Shooting tests build a small hierarchy, report robbers through RemoveEnemy and read the panel
 * after each step. The car and crouch tests build their own objects and depend on frames being
 * run, since their effects take time or a physics contact.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/ResetBlink.h"
#include "game/missions/ShootingTaskController.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "kits/minimap/MiniMapItem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A level UI with only the blink panel that ends tasks, and a shooting task with its robbers.
class ShootingTaskTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* blink = nullptr;
    game::LevelsUIManager* ui = nullptr;

    // The UI object is inactive while the manager is added and given its panel, so blinkPanel is
    // already set when the object comes on. Blink starts inactive because the tests read
    // activeSelf on it as the end of the task.
    ShootingTaskTest() {
        GameObject* uiObject = GameObject::Create("LevelsUI");
        blink = GameObject::Create("Blink", &uiObject->transform());
        auto* reset = blink->AddComponent<game::ResetBlink>();
        blink->SetActive(false);
        uiObject->SetActive(false);
        ui = uiObject->AddComponent<game::LevelsUIManager>();
        ui->blinkPanel = reset;
        uiObject->SetActive(true);
    }
    // Each frame is 0.02 s, so 50 frames make one second. The car tests below count on this.
    void Step(int frames = 1) { engine.RunFrames(frames, 0.02); }

    // Task: first child the start point, second the robbers (each a name; "a/b" puts b inside a).
    game::ShootingTaskController* Task(std::vector<std::string> robbers) {
        // The task stays inactive until its children and controller are in place, so activation
        // finds the whole hierarchy. The child order matters: Start must come before Robbers.
        GameObject* task = GameObject::Create("B-ShootingTask");
        task->SetActive(false);
        GameObject::Create("Start", &task->transform());
        GameObject* parent = GameObject::Create("Robbers", &task->transform());
        for (const std::string& r : robbers) {
            const auto slash = r.find('/');
            if (slash == std::string::npos) {
                GameObject::Create(r, &parent->transform());
            } else {
                // A group is created once and then reused. With "Car/Driver" and "Car/Gunman", the
                // first name creates Car and the second finds it, which leaves one entry under
                // Robbers with two children.
                GameObject* group = Find(parent, r.substr(0, slash));
                if (!group) group = GameObject::Create(r.substr(0, slash), &parent->transform());
                GameObject::Create(r.substr(slash + 1), &group->transform());
            }
        }
        auto* shooting = task->AddComponent<game::ShootingTaskController>();
        task->SetActive(true);
        return shooting;
    }
    // Looks at direct children and returns the first match, or null. Names need to be unique among
    // siblings for a test to reach the one it means.
    static GameObject* Find(GameObject* under, const std::string& name) {
        for (int i = 0; i < under->transform().childCount(); ++i)
            if (under->transform().GetChild(i)->gameObject().name() == name)
                return &under->transform().GetChild(i)->gameObject();
        return nullptr;
    }
    static GameObject* Robber(game::ShootingTaskController* task, const std::string& path) {
        // This helper class does not assign enemiesParent itself, so the path can be walked only
        // once the controller has it, after activation.
        GameObject* o = &task->enemiesParent->gameObject();
        size_t from = 0;
        for (;;) {
            const auto slash = path.find('/', from);
            // For "Car/Gunman" the first pass takes "Car" and moves from to 4. The second finds no
            // further slash, and the huge count given to substr is cut at the end of the string,
            // leaving "Gunman". A missing part ends the walk with null.
            o = Find(o, path.substr(from, slash - from));
            if (slash == std::string::npos || !o) return o;
            from = slash + 1;
        }
    }
};

TEST_F(ShootingTaskTest, EndsOnlyWhenTheLastRobberIsDownAndEachCountsOnce) {
    game::ShootingTaskController* task = Task({"R1", "R2", "R3"});
    EXPECT_EQ(task->enemies.size(), 3u);
    task->RemoveEnemy(Robber(task, "R1"));
    // A repeated report must leave the list at two. If it counted again, the report of R2 would
    // empty the list and show the panel while R3 is still up.
    task->RemoveEnemy(Robber(task, "R1"));
    task->RemoveEnemy(Robber(task, "R2"));
    EXPECT_FALSE(blink->activeSelf());
    EXPECT_EQ(task->enemies.size(), 1u);
    task->RemoveEnemy(Robber(task, "R3"));
    EXPECT_TRUE(blink->activeSelf());
}

TEST_F(ShootingTaskTest, ARobberInsideAGroupCountsForItsGroup) {
    game::ShootingTaskController* task = Task({"Car/Gunman", "R2"});
    // The object reported is the child, while the direct child of Robbers is Car. The report has
    // to be matched to Car, or the task would never end here.
    task->RemoveEnemy(Robber(task, "Car/Gunman"));
    task->RemoveEnemy(Robber(task, "R2"));
    EXPECT_TRUE(blink->activeSelf());
}

TEST_F(ShootingTaskTest, AGroupIsDownOnlyWhenEveryRobberInItIs) {
    game::ShootingTaskController* task = Task({"Car/Driver", "Car/Gunman"});
    auto* driver = Robber(task, "Car/Driver")->AddComponent<game::EnemyVehicleCharacterDamage>();
    auto* gunman = Robber(task, "Car/Gunman")->AddComponent<game::EnemyVehicleCharacterDamage>();
    // The flag is set before the report, so at the first call the group holds one dead and one
    // living robber. That is the state in which the group must stay on the list.
    driver->isDead = true;
    task->RemoveEnemy(&driver->gameObject());
    EXPECT_FALSE(blink->activeSelf()) << "the gunman still shoots";
    gunman->isDead = true;
    task->RemoveEnemy(&gunman->gameObject());
    EXPECT_TRUE(blink->activeSelf());
}

TEST_F(ShootingTaskTest, ARobberDestroyedByOtherMeansDoesNotHoldTheTaskUp) {
    game::ShootingTaskController* task = Task({"R1", "R2"});
    Destroy(Robber(task, "R1"));
    // Running a frame lets the destruction take effect, so the list holds a robber that no longer
    // exists when R2 is reported.
    Step();
    task->RemoveEnemy(Robber(task, "R2"));
    EXPECT_TRUE(blink->activeSelf());
}

TEST_F(ShootingTaskTest, SomethingNotListedChangesNothing) {
    game::ShootingTaskController* task = Task({"R1"});
    GameObject* passer = GameObject::Create("Passer-by");
    task->RemoveEnemy(passer);
    EXPECT_FALSE(blink->activeSelf());
    // The lookup climbs from a robber through its parents to the task. With no task above, the
    // result is null.
    EXPECT_EQ(game::ShootingTaskController::Above(*Robber(task, "R1")), task);
    EXPECT_EQ(game::ShootingTaskController::Above(*passer), nullptr);
}

TEST_F(ShootingTaskTest, ABurntOutCarThatStaysLeavesTheMapAndBurns) {
    GameObject* car = GameObject::Create("Robbers' Car");
    GameObject* shell = GameObject::Create("Body", &car->transform());
    GameObject* fire = GameObject::Create("Fire", &car->transform());
    GameObject* flames = GameObject::Create("Flames", &fire->transform());
    // Flames start off, so finding them active later shows that the crash lit them.
    flames->SetActive(false);
    auto* icon = GameObject::Create("Icon", &car->transform())->AddComponent<kits::minimap::MiniMapItem>();
    auto* crash = car->AddComponent<game::CrashController>();
    crash->body = &shell->transform();
    crash->fire = fire;
    crash->shouldDestroyVehicle = false;
    crash->Crash();
    Step(5);
    EXPECT_EQ(shell->transform().parent(), nullptr) << "the shell stays where it stopped";
    EXPECT_TRUE(flames->activeSelf());
    // Together with the 5 frames before, this makes 65 frames or 1.3 s, longer than the one second
    // after which a car that is to be destroyed goes.
    Step(60);
    EXPECT_FALSE(car->IsDestroyed());
    EXPECT_TRUE(icon->hidden);
}

TEST_F(ShootingTaskTest, ADestroyedCarIsRemovedASecondAfterItCatchesFire) {
    GameObject* car = GameObject::Create("Robbers' Car");
    GameObject* fire = GameObject::Create("Fire", &car->transform());
    GameObject::Create("Flames", &fire->transform())->SetActive(false);
    auto* crash = car->AddComponent<game::CrashController>();
    crash->fire = fire;
    // The Ref turns false once the car is destroyed. A raw pointer could not be tested after that.
    Ref<GameObject> alive(car);
    crash->Crash();
    // 45 frames are 0.9 s, just short of the second. The next 20 bring it to 1.3 s, just past it.
    Step(45);
    EXPECT_TRUE(alive);
    Step(20);
    EXPECT_FALSE(alive);
}

TEST_F(ShootingTaskTest, ACrouchZoneTellsThePlayerToCrouch) {
    GameObject* text = GameObject::Create("Notification");
    ui->NotificationPanelText = text->AddComponent<Text>();
    GameObject* player = GameObject::Create("Player");
    player->AddComponent<BoxCollider>();
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    player->AddComponent<game::FPSTriggerController>();
    GameObject* zone = GameObject::Create("Vent");
    zone->SetTag("CrouchNotify");
    zone->transform().SetPosition({0, 0, 10});
    zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
    // The zone starts 10 units away and physics runs once apart, so moving it onto the player at
    // the origin is a real entry into the trigger rather than an overlap from the start.
    Step(2);
    zone->transform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_EQ(ui->NotificationPanelText->text, "CROUCH TO GET IN");
}

} // namespace
