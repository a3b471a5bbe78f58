/*
 * Takes the cross-promotion plugin through download, checksum, unpacking and display against an
 * HTTP server run by the test itself. Serve puts an archive on that server and writes the matching
 * process-wide ServicesConfig; StartUp then loads the scene whose plugin reads it, so Serve has to
 * come first. RunUntil pumps frames until a condition holds, and the tests look at the request
 * count, the log and the files under the test's preference folder. The archive on disk and the
 * unpacked folder are separate pieces of state: an archive stops a new download, unpacked files
 * alone do not.
 */
#include "FrontendTest.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Checksum.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/PrefKeys.h"
#include "game/services/CPPluginInitializer.h"
#include "game/services/ServicesConfig.h"
#include "kits/crosspromo/CrossPromotion.h"
#include "support/LocalHttpServer.h"
#include "support/TestZip.h"

#include <chrono>
#include <filesystem>
#include <stb/stb_image_write.h>
#include <thread>

using namespace engine;
namespace fs = std::filesystem;
using game::CPPluginInitializer;
using kits::CrossPromotion;

namespace {

// A small PNG of one colour.
std::string Png(int side, uint8_t red) {
    // Four bytes a pixel, all 255 at first, so alpha is opaque. The loop then steps from one red
    // byte to the next: Png(64, 200) gives 64 x 64 pixels of (200, 255, 255, 255).
    std::vector<uint8_t> pixels(static_cast<size_t>(side * side * 4), 255);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = red;
    std::string out;
    // The encoder hands its bytes to this callback with `out` as the context; appending keeps the
    // result right however many pieces they come in. The last argument is the length of a row in
    // bytes.
    stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<size_t>(size)); },
                           &out, side, side, 4, pixels.data(), side * 4);
    return out;
}

// Three entries of which one is usable: Racer has a store link and a 64-pixel picture, Bad fails
// on its link and Huge on its 1100-pixel picture.
std::string GoodArchive() {
    return test::MakeZip({
        {"manifest.json",
         R"j({"games": [{"name": "Racer", "image": "racer.png", "link": "https://play.google.com/store/apps/details?id=com.cashconvoy.racer"},
                       {"name": "Bad", "image": "racer.png", "link": "javascript:alert(1)"},
                       {"name": "Huge", "image": "huge.png", "link": "market://details?id=x"}]})j",
         false, true},
        {"racer.png", Png(64, 200)},
        {"huge.png", Png(1100, 10)},
    });
}

// The start-up scene with the cross-promotion server of the test's own, consent given.
class CrossPromo : public frontendtest::FrontendTest {
protected:
    // The base constructor has already run and cleared ServicesConfig, so the configuration made
    // here stays. The loopback permission is process-wide, which is why the destructor withdraws
    // it.
    CrossPromo() {
        WebRequests::AllowPlainHttpToLoopback(true);
        Serve(GoodArchive());
    }
    ~CrossPromo() override { WebRequests::AllowPlainHttpToLoopback(false); }

    // Serves `archive` and configures its checksum (or `sha` instead).
    void Serve(const std::string& archive, std::string sha = "", size_t cap = 1u << 20, long cutAfter = -1) {
        // With `cutAfter` at -1 the whole archive is sent. An empty `sha` means the checksum of
        // the real bytes, so the download verifies; any other text is configured as it stands, to
        // force a mismatch. The default cap is 1 << 20 = 1,048,576 bytes.
        server_.Serve(kPath, {200, archive, "application/zip", cutAfter});
        game::ServicesConfig c;
        // Only the base address is configured; the plugin adds the archive's name itself, which
        // gives the request for kPath.
        c.crossPromotionUrl = server_.Url("/cp");
        c.crossPromotionSha256 = sha.empty() ? Sha256Hex({reinterpret_cast<const uint8_t*>(archive.data()), archive.size()}) : sha;
        c.crossPromotionMaxBytes = cap;
        game::ServicesConfig::Set(c);
    }
    // Downloads take real time, so each frame is followed by a millisecond's sleep. After `frames`
    // rounds it gives up without a failure, so callers must check the condition again themselves.
    void RunUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    fs::path Folder() const { return prefsDir() / "CP Plugin"; }
    fs::path Unpacked() const { return Folder() / Application::Identifier(); }
    size_t Downloads() const { return server_.Requests(kPath).size(); }
    void StartUp(bool consent = true) {
        if (consent) Prefs::SetInt(game::PrefKeys::UserConsent, 1);
        Load(kStartup);
        ASSERT_NE(CPPluginInitializer::instance, nullptr);
        // The plugin instance exists only after the load, so the short retry wait can't be set any
        // earlier.
        CPPluginInitializer::instance->timeToRecheckInSecondsIfDownloadFails = 0.05f;
    }
    // Old files of an earlier download, with the archive itself gone.
    void OldFiles() {
        fs::create_directories(Unpacked());
        test::WriteFile(Unpacked() / "manifest.json", "old");
    }

    static constexpr const char* kPath = "/cp/com.cashconvoy.game.zip";
    test::LocalHttpServer server_;
};

TEST_F(CrossPromo, TheArchiveIsDownloadedVerifiedUnpackedAndShownOnTheMenu) {
    StartUp();
    RunUntil([] { return CrossPromotion::instance && CrossPromotion::instance->filesLoadedAndReady; });
    ASSERT_TRUE(CrossPromotion::instance->filesLoadedAndReady);
    EXPECT_EQ(Downloads(), 1u);
    EXPECT_TRUE(fs::exists(Folder() / "com.cashconvoy.game.zip"));
    EXPECT_TRUE(fs::exists(Unpacked() / "racer.png"));
    ASSERT_EQ(CrossPromotion::instance->games().size(), 1u) << "the bad link and the oversize picture are skipped";

    // The menu comes second on purpose: the files are ready by then, so the button has a picture
    // to show.
    ASSERT_TRUE(engine().LoadSceneNow(kMainMenu));
    RunFor(0.8);
    GameObject* button = Find("CrossPromotion/CrossPromotionCanvas/AdButton");
    ASSERT_TRUE(button && button->activeInHierarchy());
    Rect r = button->GetComponent<RectTransform>()->ScreenRect();
    // 1240 and 680 are 40 short of the 1280 x 720 screen's right and bottom edges.
    EXPECT_FLOAT_EQ(r.xMax(), 1240.0f) << "where the menu's spot is";
    EXPECT_FLOAT_EQ(r.yMax(), 680.0f);
    EXPECT_NE(button->GetComponent<Image>()->sprite, nullptr);

    std::vector<std::string> opened;
    // Catches the link instead of handing it to the system. The opener refers to the local
    // `opened`, so the previous one is put back straight after the press.
    auto previous = Application::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Press("CrossPromotion/CrossPromotionCanvas/AdButton");
    Application::SetURLOpener(previous);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.cashconvoy.racer"}));
}

TEST_F(CrossPromo, WithTheArchiveOnDiskNoDownloadStarts) {
    StartUp();
    RunUntil([] { return CrossPromotion::instance && CrossPromotion::instance->filesLoadedAndReady; });
    ASSERT_EQ(Downloads(), 1u);
    // Removing the plugin makes the second StartUp act like a new run of the game on the same
    // folder. The server's request list is not cleared, so the 1 expected below covers both
    // starts.
    Destroy(&CPPluginInitializer::instance->gameObject());
    Frames(1);
    StartUp();
    RunFor(0.5);
    EXPECT_EQ(Downloads(), 1u);
    EXPECT_TRUE(CrossPromotion::instance->filesLoadedAndReady) << "the files on disk are used";
}

TEST_F(CrossPromo, NothingIsFetchedBeforeConsent) {
    StartUp(false);
    RunFor(1.0);
    EXPECT_EQ(Downloads(), 0u);
}

TEST_F(CrossPromo, BadDownloadsAreRefusedAndTheOldFilesKept) {
    const std::string good = GoodArchive();
    // Each case breaks one thing and names the word its log line must contain: half the bytes, a
    // checksum of the right length but wrong value, and a cap one byte below the archive's size.
    struct Case {
        const char* what;
        std::string sha;
        size_t cap;
        long cut;
        const char* reason;
    } cases[] = {
        {"cut off", "", 1u << 20, static_cast<long>(good.size() / 2), "partial"},
        {"wrong checksum", std::string(64, 'a'), 1u << 20, -1, "checksum"},
        {"oversize", "", good.size() - 1, -1, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OldFiles();
        Serve(good, c.sha, c.cap, c.cut);
        // Clears the requests of the case before, so the wait for two counts only this case: the
        // refused download and its retry.
        server_.ClearRequests();
        // Capture starts before the scene, so the first refusal is in the log too.
        LogCapture log;
        StartUp();
        RunUntil([&] { return Downloads() >= 2; });
        EXPECT_GE(Downloads(), 2u) << "retried after a short wait";
        EXPECT_TRUE(log.Contains(c.reason)) << log.Text();
        EXPECT_TRUE(log.Contains("Retrying in")) << log.Text();
        EXPECT_EQ(test::ReadFile(Unpacked() / "manifest.json"), "old");
        // A refused archive must not stay on disk, as a later start would use it and skip the
        // download.
        EXPECT_FALSE(fs::exists(Folder() / "com.cashconvoy.game.zip"));
        // The next case needs a plugin that starts afresh and reads the new configuration.
        Destroy(&CPPluginInitializer::instance->gameObject());
        Frames(1);
    }
}

TEST_F(CrossPromo, AHostileArchiveWithTheRightChecksumIsStillRefused) {
    OldFiles();
    // Serve computes the checksum from these very bytes, so verification passes and only the
    // unpacking step can refuse them. The valid manifest comes first, yet the old one must
    // survive: nothing of the archive is applied.
    Serve(test::MakeZip({{"manifest.json", "{}"}, {"../../escaped.txt", "evil"}}));
    LogCapture log;
    StartUp();
    RunUntil([&] { return log.Contains("did not unpack"); });
    EXPECT_TRUE(log.Contains("climbs out")) << log.Text();
    EXPECT_EQ(test::ReadFile(Unpacked() / "manifest.json"), "old");
    // Two levels up from Unpacked() is the preference folder, and two levels up from Folder() is
    // its parent, so both places are checked.
    EXPECT_FALSE(fs::exists(prefsDir() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(prefsDir().parent_path() / "escaped.txt"));
}

TEST_F(CrossPromo, RetriesWaitLongerEachTimeUpToACap) {
    StartUp();
    CPPluginInitializer& cp = *CPPluginInitializer::instance;
    cp.timeToRecheckInSecondsIfDownloadFails = 60.0f;
    cp.maxRecheckSeconds = 3600.0f;
    // The wait doubles with each failed try: 60, 120, then 60 x 8 = 480 at the fourth. The
    // thirtieth would be far above maxRecheckSeconds and is held at 3600.
    EXPECT_FLOAT_EQ(cp.RetryDelay(1), 60.0f);
    EXPECT_FLOAT_EQ(cp.RetryDelay(2), 120.0f);
    EXPECT_FLOAT_EQ(cp.RetryDelay(4), 480.0f);
    EXPECT_FLOAT_EQ(cp.RetryDelay(30), 3600.0f);
}

TEST_F(CrossPromo, OnlyStoreLinksOpen) {
    StartUp();
    CrossPromotion& cp = *CrossPromotion::instance;
    EXPECT_TRUE(cp.IsAllowedStoreLink("https://play.google.com/store/apps/details?id=a.b"));
    EXPECT_TRUE(cp.IsAllowedStoreLink("market://details?id=a.b"));
    EXPECT_TRUE(cp.IsAllowedStoreLink("itms-apps://apps.apple.com/app/id1"));
    // The host must match as a whole: this one merely begins with the store's name. The next line
    // has the right host but is refused for its plain http scheme.
    EXPECT_FALSE(cp.IsAllowedStoreLink("https://play.google.com.evil.example/x"));
    EXPECT_FALSE(cp.IsAllowedStoreLink("http://play.google.com/store"));
    EXPECT_FALSE(cp.IsAllowedStoreLink("file:///etc/passwd"));
    EXPECT_FALSE(cp.IsAllowedStoreLink("javascript:alert(1)"));
    EXPECT_FALSE(cp.IsAllowedStoreLink("Icon 1"));
}

} // namespace
