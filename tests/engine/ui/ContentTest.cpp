/*
 * Loads UI components from JSON written into a temporary folder and checks both outcomes: a sound
 * menu whose values reach the components and the layout, and broken asset references that are
 * reported with their place. Write has to supply build.json and the scene before Validate or Load
 * reads the folder. The last test works below that level and calls the font loader directly.
 */
#include "UITest.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAnimation.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

class UIContent : public test::UITest {
protected:
    void Write(const std::string& path, const std::string& text) { test::WriteFile(dir_ / path, text); }
    std::vector<std::string> Validate() { return ContentLibrary::Validate(dir_.path()); }
    // Gives the engine a library of its own on the folder and loads the first scene in build.json.
    // The ASSERT returns from this helper only, not from the test.
    void Load() {
        engine.SetSceneSource(std::make_unique<ContentLibrary>(dir_.path()));
        ASSERT_TRUE(engine.LoadSceneNow(0));
    }
    test::TempDir dir_;
};

// Covers the forms a value can take in content: colours as hex text or as a list, vectors,
// references by id, an enum as a number and nested lists of keys.
TEST_F(UIContent, AMenuLoadsFromContent) {
    Write("build.json", R"({"scenes": ["scenes/menu.json"]})");
    Write("scenes/menu.json", R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [
         {"type": "Canvas", "fields": {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 1}}],
       "children": [
        {"id": "view", "name": "Levels", "components": [
           {"type": "RectTransform", "fields": {"sizeDelta": [1200, 400]}},
           {"type": "Image", "fields": {"color": "#20202080"}},
           {"type": "RectMask"},
           {"type": "ScrollRect", "fields": {"content": {"ref": "strip"}, "vertical": false, "decelerationRate": 0.2}}],
         "children": [
          {"id": "strip", "name": "Content", "components": [
             {"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
                                                  "sizeDelta": [4300, 400]}}]}]},
        {"name": "Best", "components": [
           {"type": "RectTransform", "fields": {"anchoredPosition": [0, -300], "sizeDelta": [400, 80]}},
           {"type": "Text", "fields": {"text": "03:07", "font": "fonts/DejaVuSans.ttf", "fontSize": 48,
                                        "alignment": 4, "color": [1, 1, 0]}},
           {"type": "UIAnimation", "fields": {"clips": [{"name": "Appear", "scale": [
               {"time": 0, "value": [0, 0, 1]}, {"time": 0.3, "value": [1, 1, 1]}]}]}}]}]}]})");
    EXPECT_EQ(Validate(), std::vector<std::string>{});
    Load();
    // Equal to the canvas's reference resolution, so one canvas unit is one pixel and the
    // rectangle below can be worked out directly.
    SetScreen(1920, 1080);
    Frame();
    auto* scroll = GameObject::Find("Canvas/Levels")->GetComponent<ScrollRect>();
    EXPECT_FALSE(scroll->vertical);
    EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.2f);
    // Reached through the reference to "strip", so this shows that the id was resolved to the
    // RectTransform of that object.
    EXPECT_EQ(scroll->content->sizeDelta(), (Vector2{4300, 400}));
    auto* best = GameObject::Find("Canvas/Best")->GetComponent<Text>();
    EXPECT_EQ(best->text, "03:07");
    ASSERT_TRUE(best->font);
    EXPECT_EQ(best->font->path, Font::kDefaultPath);
    // Written as the number 4 in the content.
    EXPECT_EQ(best->alignment, TextAnchor::MiddleCenter);
    auto* anim = best->GetComponent<UIAnimation>();
    // ASSERT, because clips[0] is read on the next line.
    ASSERT_EQ(anim->clips.size(), 1u);
    EXPECT_EQ(anim->clips[0].scale.size(), 2u);
    EXPECT_TRUE(anim->IsPlaying("Appear"));
    Frame(30);
    // The anchored position is relative to the screen centre (960, 540) and -300 points down,
    // while screen y grows downwards. The centre is thus (960, 840), and taking off half the size
    // of 400 by 80 gives the corner (760, 800).
    EXPECT_EQ(best->rectTransform().ScreenRect(), (Rect{760, 800, 400, 80}));
}

// The two bad assets sit on different objects, so both must be reported: the first failure may not
// end the check. The errors are expected in scene order.
TEST_F(UIContent, BadUIFieldsAreReported) {
    Write("build.json", R"({"scenes": ["scenes/menu.json"]})");
    Write("scenes/menu.json", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Logo", "components": [{"type": "Image", "fields": {"sprite": "textures/missing.png"}}]},
        {"name": "Label", "components": [{"type": "Text", "fields": {"font": "fonts/none.ttf"}}]}]}]})");
    std::vector<std::string> errors = Validate();
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("object 'Canvas/Logo', component 'Image', field 'sprite': cannot read image"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("object 'Canvas/Label', component 'Text', field 'font': cannot read font"),
              std::string::npos)
        << errors[1];
}

TEST(FontFiles, AFolderOrAnEmptyFileIsAnErrorNotAHugeAllocation) {
    test::TempDir dir;
    test::WriteFile(dir / "empty.ttf", "");
    // The empty name makes the path the folder itself; the other two are a file of zero bytes and
    // one that does not exist. All three must fail with the same kind of message.
    for (const char* name : {"", "empty.ttf", "none.ttf"}) {
        std::string error;
        EXPECT_FALSE(Font::Load(dir.path() / name, name, &error)) << name;
        EXPECT_NE(error.find("cannot read font"), std::string::npos) << error;
    }
}

} // namespace
