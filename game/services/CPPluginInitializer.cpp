/*
 * Downloads a zip, checks it against the configured SHA-256, unpacks it and hands the folder to
 * the cross-promotion object. Awake claims the single instance and sets the paths; OnEnable then
 * either lets the update manager judge the age of the files or starts a download, and both routes
 * lead to UseUnpackedFiles. The update manager answers through two callbacks installed by
 * InitiaLizeDirectories. The paths, request_ and failures_ are members because they must last
 * across the waits of the download sequence and across its restarts.
 */
#include "game/services/CPPluginInitializer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Checksum.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Unzip.h"
#include "engine/platform/WebRequest.h"
#include "engine/serialize/Fields.h"
#include "game/core/PrefKeys.h"
#include "game/services/PluginsInitialization.h"
#include "game/services/ServicesConfig.h"
#include "kits/crosspromo/CrossPromotion.h"
#include "kits/crosspromo/CrossPromotionUpdate.h"

#include <cmath>

namespace game {

CONVOY_REGISTER(CPPluginInitializer)

namespace fs = std::filesystem;

void CPPluginInitializer::Reflect(engine::TypeBuilder<CPPluginInitializer>& t) {
    t.Field("loadInSequence", &CPPluginInitializer::loadInSequence);
    t.Field("timeToRecheckInSecondsIfDownloadFails", &CPPluginInitializer::timeToRecheckInSecondsIfDownloadFails);
    t.Field("maxRecheckSeconds", &CPPluginInitializer::maxRecheckSeconds);
    t.Operation("DeleteAndRedownload", &CPPluginInitializer::DeleteAndRedownload);
}

bool CPPluginInitializer::Configured() const { return !ServicesConfig::Get().crossPromotionUrl.empty(); }

void CPPluginInitializer::Awake() {
    // The identifier names the archive, the unpacked folder and the remote file, so nothing can be
    // set up without it. The same test in OnEnable keeps the component idle after this early
    // return.
    bundleID = engine::Application::Identifier();
    if (bundleID.empty()) {
        engine::Log::Error("Please provice bundle id");
        return;
    }
    updateManager = GetComponent<kits::CrossPromotionUpdate>();
    // A later copy removes its whole object and leaves the first in charge. Should it still be
    // enabled before it is gone, the instance test in OnEnable stops it from starting a second
    // download.
    if (instance && instance.get() != this) {
        engine::Destroy(&gameObject());
        return;
    }
    instance = this;
    // Runs after updateManager has been looked up, because it also installs the callbacks there.
    InitiaLizeDirectories();
    engine::DontDestroyOnLoad(&gameObject());
}

// Can be called again at any time, since it only reassigns values and ensures the folder. With a
// data folder D and the identifier "a.b", the archive becomes D/CP Plugin/a.b.zip and its files go
// to D/CP Plugin/a.b.
bool CPPluginInitializer::InitiaLizeDirectories() {
    // The identifier is a checked one (letters, digits, '.', '_', '-'), so it is safe in a path and a URL.
    downloadDirectoryPath = engine::Application::PersistentDataPath() / "CP Plugin";
    downloadedFilePath = downloadDirectoryPath / (bundleID + ".zip");
    fileToDownLoadPath = ServicesConfig::Get().crossPromotionUrl + "/" + bundleID + ".zip";
    if (kits::CrossPromotionUpdate* u = updateManager) {
        u->archive = downloadedFilePath;
        u->refreshDays = ServicesConfig::Get().crossPromotionRefreshDays;
        // The callbacks hold a Ref and test it on each call, rather than keeping a bare `this`, so
        // they do nothing once this component is gone.
        engine::Ref<CPPluginInitializer> self = this;
        u->onRefreshDue = [self] {
            if (CPPluginInitializer* cp = self) cp->DeleteAndRedownload();
        };
        u->onFresh = [self] {
            if (CPPluginInitializer* cp = self) cp->UseUnpackedFiles();
        };
    }
    return engine::Files::CreateDirectory(downloadDirectoryPath);
}

void CPPluginInitializer::OnEnable() {
    if (bundleID.empty() || instance.get() != this) return;
    if (!Configured()) {
        engine::Log::Info("************* CP Plugin: no server set for this build; off");
        return;
    }
    InitiaLizeDirectories();
    // An archive that never unpacked counts as missing.
    bool unpacked = engine::Files::FileExists(UnpackedPath() / "manifest.json");
    // The age check applies only when both the archive and its unpacked files are present. It
    // comes back through onRefreshDue, which downloads again, or onFresh, which uses the files as
    // they are.
    if (engine::Files::FileExists(downloadedFilePath) && unpacked && updateManager) {
        updateManager->CheckForDayUpdate();
        return;
    }
    // Files left from an earlier download are put to use at once; the new archive replaces them
    // when it is ready.
    if (unpacked) UseUnpackedFiles();
    StartDownload(0.0f);
}

void CPPluginInitializer::StartDownload(float wait) {
    // The running sequence is stopped first, so that two of them never share request_ or write the
    // same archive.
    StopSequence("DownloadAndSaveZip");
    StartSequence("DownloadAndSaveZip", DownloadAndSaveZip(wait));
}

float CPPluginInitializer::RetryDelay(int failures) const {
    // Doubles from the second failure on. With the defaults, failures 1, 2 and 6 give 60, 120 and
    // 1920 seconds, and the seventh would give 3840 but is held to 3600. The minimum is taken in
    // double, so even a huge power is cut to the cap before it is narrowed to float.
    double delay = timeToRecheckInSecondsIfDownloadFails * std::pow(2.0, std::max(0, failures - 1));
    return static_cast<float>(std::min<double>(delay, maxRecheckSeconds));
}

engine::Sequence CPPluginInitializer::DownloadAndSaveZip(float loadTime) {
    // Retries stay in this one sequence, each after a longer wait, until an archive is in place.
    // Nothing goes out before the player has consented.
    co_await engine::WaitUntil([] { return PluginsInitialization::isConsent || engine::Prefs::HasKey(PrefKeys::UserConsent); });
    // The first pass waits `loadTime`; later passes take their wait from failures_. As that count
    // is a member, a restarted sequence carries on from the waits already reached.
    for (float wait = loadTime;; wait = RetryDelay(failures_)) {
        co_await engine::WaitRealtime(wait);
        const ServicesConfig& config = ServicesConfig::Get();
        engine::Log::Info("************* CP Plugin: Downloading");
        engine::WebRequest r;
        r.url = fileToDownLoadPath;
        r.maxBytes = config.crossPromotionMaxBytes;
        r.timeoutSeconds = 60.0;
        // Held by the component: a local of a loop body does not outlive the suspension with g++ 12.
        request_ = engine::WebRequests::Get().Send(std::move(r));
        co_await engine::WaitUntil([this] { return request_->done(); });
        std::shared_ptr<engine::WebRequest> request = request_;

        // An empty string means that all has gone well so far. The first step that fails fills it,
        // and the steps after it are skipped.
        std::string failure;
        if (!request->succeeded())
            failure = request->error;
        else if (!engine::MatchesSha256(request->received, config.crossPromotionSha256))
            failure = "the archive does not match the checksum of the build's config";
        if (failure.empty()) {
            engine::Log::Info("************* CP Plugin: Download Complete");
            // The unpacked folder is only swapped for the new one once that is whole.
            if (!engine::Files::WriteAllBytes(downloadedFilePath, request->received))
                failure = "cannot write " + downloadedFilePath.string();
            else if (!engine::Unzip::Extract(downloadedFilePath, UnpackedPath()))
                failure = "the archive did not unpack";
            // A zip that failed here must not stay: beside an older unpacked folder, OnEnable
            // would take it for a complete download and only check its age.
            if (!failure.empty()) RemoveInsideDataFolder(downloadedFilePath);
        }
        if (failure.empty()) break;
        ++failures_;
        engine::Log::Warning("************* CP Plugin: ", failure);
        engine::Log::Info("************* CP Plugin: Retrying in ", RetryDelay(failures_), " seconds");
    }
    // Cleared only on success, so the next refresh that fails starts again from the shortest wait.
    failures_ = 0;
    downloadedSuccessfully = true;
    UseUnpackedFiles();
}

void CPPluginInitializer::UseUnpackedFiles() {
    // The button beside this component may not have woken yet; it is the one to fill.
    kits::CrossPromotion* cp = GetComponent<kits::CrossPromotion>();
    if (!cp) cp = kits::CrossPromotion::instance;
    if (cp) cp->LoadFrom(UnpackedPath());
}

// Both paths are resolved first, so that ".." parts and symbolic links cannot make an outside path
// look like an inside one. The weak form also accepts a target that does not exist yet.
bool CPPluginInitializer::RemoveInsideDataFolder(const fs::path& path) {
    std::error_code ec;
    fs::path data = fs::weakly_canonical(engine::Application::PersistentDataPath(), ec);
    fs::path target = fs::weakly_canonical(path, ec);
    // The second call resets `ec`, so a failure of the first is caught by the empty path it
    // returned. A root folder is refused because every path on it would count as inside.
    if (ec || data.empty() || data == data.root_path()) return false;
    // Compares whole path parts, not characters. With data /d/app, the target /d/app2/x differs at
    // the second name and is refused; /d/app itself runs out of parts and is refused too; /d/app/x
    // passes.
    auto [d, t] = std::mismatch(data.begin(), data.end(), target.begin(), target.end());
    if (d != data.end() || t == target.end()) {
        engine::Log::Error("************* CP Plugin: refused to delete ", path.string(), ": not inside ", data.string());
        return false;
    }
    if (fs::is_directory(fs::symlink_status(target, ec))) return engine::Files::DeleteDirectory(target);
    // Removing something that is already absent returns false, so the second test turns that case
    // into success.
    return fs::remove(target, ec) || !fs::exists(fs::symlink_status(target, ec));
}

// The old files stay until a new archive has been verified and unpacked in their place; only the
// old download goes now, so an interrupted refresh is retried rather than trusted.
void CPPluginInitializer::DeleteAndRedownload() {
    if (engine::Files::FileExists(downloadedFilePath)) RemoveInsideDataFolder(downloadedFilePath);
    InitiaLizeDirectories();
    // Keeps the earlier pictures in use while the new archive is on its way.
    if (engine::Files::FileExists(UnpackedPath() / "manifest.json")) UseUnpackedFiles();
    StartDownload(0.0f);
}

} // namespace game
