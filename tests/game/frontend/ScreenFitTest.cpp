/*
 * Loads the menu scenes at several screen sizes, opens chosen panels over them and measures the
 * shown texts, so that none runs off the screen, gets too small or loses characters. For each size
 * the order is fixed: set the screen, load the scene, run a frame, open the panels, run another
 * frame, then measure. Texts under a mask are skipped. The screen size outlives a scene load, so
 * the test sets it to 1280 by 720 once the loops are done.
 */
#include "FrontendTest.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Screen {
    const char* name;
    float width, height;
};
// Landscape phones from 16:9 to 20:9, and desktop windows.
const Screen kScreens[] = {{"phone 16:9", 1920, 1080},
                           {"phone 19.5:9", 2340, 1080},
                           {"phone 20:9", 2400, 1080},
                           {"desktop 1280x720", 1280, 720},
                           {"desktop 16:10", 1680, 1050}};

// One case: the scene's index and the paths of the panels to activate. A panel inside another
// needs its parent listed too, because a child of an inactive object stays hidden.
struct View {
    int scene;
    // Panels shown on top of what the scene opens with.
    std::vector<const char*> open;
};

// Smallest text, in pixels of the screen, that stays readable on a phone held at arm's length.
constexpr float kSmallestPixels = 18.0f;

class ScreenFit : public frontendtest::FrontendTest {
protected:
    // Starts at the object itself, so a mask on the text's own object counts as well as one on a
    // parent. Masked content, such as a scrolling strip, may reach past the screen edge.
    bool Masked(const GameObject& o) const {
        for (const Transform* t = &o.transform(); t; t = t->parent())
            if (t->gameObject().GetComponent<RectMask>()) return true;
        return false;
    }
    // Counts code points, not bytes, so an accented letter is one character. Spaces and line
    // breaks are left out here and in the glyph count, because wrapping may drop them.
    static int VisibleChars(std::string_view s) {
        int n = 0;
        for (uint32_t c : DecodeUtf8(s))
            n += c != ' ' && c != '\n';
        return n;
    }

    // Every shown text lies on the screen, is large enough, and is laid out whole in its rectangle.
    void CheckTexts(const Screen& screen, const std::string& where) {
        UISystem::Get().Layout();
        int checked = 0;
        for (Text* text : FindObjectsOfType<Text>()) {
            if (!text->enabled() || text->text.empty() || Masked(text->gameObject())) continue;
            std::string path = text->gameObject().Path() + " (" + where + ", " + screen.name + ")";
            auto* canvas = text->GetComponentInParent<Canvas>();
            ASSERT_NE(canvas, nullptr) << path;
            Rect r = text->rectTransform().ScreenRect();
            EXPECT_GE(r.x, -1.0f) << path;
            EXPECT_GE(r.y, -1.0f) << path;
            EXPECT_LE(r.x + r.width, screen.width + 1.0f) << path;
            EXPECT_LE(r.y + r.height, screen.height + 1.0f) << path;
            // The font size is in canvas units and the scale turns it into pixels: size 40 at
            // scale 0.5 is 20 pixels and passes, size 30 is 15 and fails.
            EXPECT_GE(text->fontSize * canvas->scale(), kSmallestPixels) << path;
            const TextLayout& layout = text->Layout();
            int laid = 0;
            for (const auto& g : layout.glyphs)
                laid += g.codepoint != ' ' && g.codepoint != '\n';
            EXPECT_EQ(laid, VisibleChars(text->text)) << path << ": cut off";
            float width = text->rectTransform().rect().width;
            for (const auto& line : layout.lines)
                EXPECT_LE(line.width, width + 1.0f) << path << ": '" << line.text << "' runs out of its box";
            ++checked;
        }
        // Without this a view whose texts were all skipped would pass unchecked.
        EXPECT_GT(checked, 0) << where;
    }
};

TEST_F(ScreenFit, MenuTextsFitAndStayReadable) {
    const std::vector<View> views = {
        {kStartup, {}},
        {kStartup, {"Canvas/Consent/Panel"}},
        {kMainMenu, {}},
        {kMainMenu, {"Canvas/SettingScreen"}},
        {kMainMenu, {"Canvas/ExitScreen"}},
        {kModeSelection, {}},
        {kModeSelection, {"Canvas/VideoNotAvailableScreen"}},
        {kModeSelection, {"Canvas/FreeSelected", "Canvas/FreeSelected/FreeModeWeapons"}},
        {kLevelSelection, {}},
        {kLevelSelection, {"Canvas/UnlockPreviousLevelScreen"}},
        {kLevelSelection, {"Canvas/VideoNotAvailableScreen"}},
        {kWeaponShop, {}},
        {kWeaponShop, {"Canvas/WeaponShop/Panels/Gun 6"}},
        {kWeaponShop, {"Canvas/WeaponShop/NotEnoughCashScreen"}},
        {kWeaponShop, {"Canvas/WeaponShop/VideoNotAvailableScreen"}},
        {kLoading, {}},
    };
    for (const Screen& screen : kScreens) {
        Draw2D::SetScreenSize({screen.width, screen.height});
        for (const View& v : views) {
            ASSERT_TRUE(engine().LoadSceneNow(v.scene));
            // The loading scene is looked at, not left to load the gameplay scene.
            if (GameObject* loader = Find("Loader")) loader->SetActive(false);
            // Lets the scene's own start-up code run before the panels are opened over it.
            Frames(1);
            std::string where = "scene " + std::to_string(v.scene);
            for (const char* panel : v.open) {
                GameObject* o = Find(panel);
                ASSERT_NE(o, nullptr) << panel;
                o->SetActive(true);
                where += std::string(" + ") + panel;
            }
            Frames(1);
            CheckTexts(screen, where);
        }
    }
    Draw2D::SetScreenSize({1280, 720});
}

} // namespace
