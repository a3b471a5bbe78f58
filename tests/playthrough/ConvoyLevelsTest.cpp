// The convoy levels played headless: a short drive into the hand-over, the FIGHT button of the
// robbers-attack pop-up tapped as a player taps it, then the battle from the armoured van's roof,
// aimed with the look axes and fired with the fire button.

#include "Autopilot.h"
#include "LevelSession.h"
#include "ShooterPilot.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/world/PlayerController.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace playthrough {
namespace {

struct ConvoyRun {
    std::vector<std::string> lines;
    float finishedAt = -1;
    bool onRoof = false;
    int stars = -1;
    std::string where;

    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
    std::string Tail() const {
        std::string tail;
        const size_t keep = std::getenv("PLAYTHROUGH_LOG") ? lines.size() : 20;
        for (size_t i = lines.size() > keep ? lines.size() - keep : 0; i < lines.size(); ++i)
            tail += "\n  " + lines[i];
        return tail;
    }
};

// A player's finger on a button while it is on the screen: down, then up the next frame.
class Tapper {
public:
    explicit Tapper(std::string path, double delay) : path_(std::move(path)), delay_(delay) {}
    void Look(double now) {
        engine::GameObject* button = engine::GameObject::Find(path_);
        const bool shown = button && button->activeInHierarchy();
        if (!shown) {
            seenAt_ = -1;
            return;
        }
        if (seenAt_ < 0) seenAt_ = now;
        auto* rect = button->GetComponent<engine::RectTransform>();
        if (!rect || now < seenAt_ + delay_) return;
        const engine::Vector2 at = rect->ScreenRect().center();
        if (!down_) {
            engine::UI::InjectPointer(engine::PointerEvent::Down(Finger, at));
        } else {
            engine::UI::InjectPointer(engine::PointerEvent::Up(Finger, at));
            seenAt_ = -1;
        }
        down_ = !down_;
    }

private:
    static constexpr int Finger = 21;
    std::string path_;
    double delay_;
    double seenAt_ = -1;
    bool down_ = false;
};

ConvoyRun Play(int level, float seconds, const std::function<void(double)>& steer) {
    ConvoyRun r;
    const std::regex stars("pref StarLevel" + std::to_string(level) + " = ([0-9]+)");
    int listener = engine::EventLog::AddListener([&](std::string_view line) {
        r.lines.emplace_back(line);
        std::smatch m;
        if (std::regex_search(r.lines.back(), m, stars)) r.stars = std::stoi(m[1]);
    });
    {
        LevelSession run(level);
        run.Frame();
        game::GameController* gc = run.gameController();
        game::LevelsController* levels = run.levels();
        for (int frame = 0; run.started() && frame < static_cast<int>(seconds / LevelSession::kDt); ++frame) {
            const float now = engine::Time::TimeSinceLevelLoad();
            if (r.finishedAt < 0 && levels && levels->m_level.areAllTasksComplete()) r.finishedAt = now;
            if (gc && gc->m_playerController && gc->m_playerController->isPlayerEqualTo(game::PlayerName::FPS2))
                r.onRoof = true;
            if (r.finishedAt < 0) steer(engine::Time::UnscaledTime());
            run.Frame();
            if (r.finishedAt >= 0 && r.stars >= 0) break;
        }
        if (r.finishedAt < 0 && gc && gc->m_playerController)
            if (engine::GameObject* player = gc->m_playerController->m_player()) {
                const engine::Vector3 p = player->transform().position();
                engine::GameObject* task = levels ? levels->getCurrentTask() : nullptr;
                r.where = player->name() + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                          std::to_string(p.z) + ") in " + (task ? task->Path() : std::string("no task"));
            }
        engine::Input::ClearScripted();
        EXPECT_TRUE(run.Finish());
    }
    engine::EventLog::RemoveListener(listener);
    return r;
}

// Level 6: the armoured van drives off, the robbers' cars come after it, and the player shoots them
// all down from the roof.
TEST(ConvoyLevel, TheShooterOnTheRoofStopsEveryRobbersCar) {
    Autopilot driver(RoadMap::Load(LevelSession::ContentDir() + "/templates/town/town-layout.json"));
    Tapper fight("LevelsUI/AttackPopUp/Fight", 0.6);
    ShooterPilot shooter;
    bool driving = true;
    ConvoyRun r = Play(6, 150.0f, [&](double now) {
        game::GameController* gc = game::GameController::instance;
        game::PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
        const bool inVan = players && players->isPlayerEqualTo(game::PlayerName::ArmouredBankVan) &&
                           players->m_player() && players->m_player()->activeInHierarchy();
        if (inVan) {
            driver.Drive();
        } else if (driving) {
            driver.Release();
            driving = false;
        }
        fight.Look(now);
        shooter.Fight();
    });
    EXPECT_TRUE(r.onRoof) << "the shooter never got onto the van's roof" << r.Tail();
    ASSERT_GE(r.finishedAt, 0) << "level 6 not finished: " << r.where << "; the event log ended with:" << r.Tail();
    EXPECT_EQ(r.Count("robber down"), 3) << r.Tail();
    EXPECT_EQ(r.stars, 3) << "finished after " << r.finishedAt << " s";
    std::printf("level 6: finished after %.1f s, %d stars\n", r.finishedAt, r.stars);
    if (std::getenv("PLAYTHROUGH_LOG"))
        for (const auto& l : r.lines)
            std::printf("%s\n", l.c_str());
}

} // namespace
} // namespace playthrough
