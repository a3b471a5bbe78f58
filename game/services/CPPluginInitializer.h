#pragma once

#include "engine/core/Component.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
struct WebRequest;
}

namespace kits {
class CrossPromotionUpdate;
}

namespace game {

// Fetches the cross-promotion archive once per install (and again when the refresh says so) into
// "CP Plugin" under the data folder, and hands the unpacked files to the cross-promotion button.
// Only https, a size cap and the checksum of the build's config; the archive is verified before
// it is written (to a temporary file renamed into place) and unpacked with every entry checked.
// Failures keep the files there were and retry with a doubling wait. Off when no server is set.
class CPPluginInitializer : public engine::Behaviour {
    CONVOY_COMPONENT(CPPluginInitializer, engine::Behaviour)
public:
    static inline engine::Ref<CPPluginInitializer> instance;

    engine::Ref<kits::CrossPromotionUpdate> updateManager;
    std::string bundleID;
    std::filesystem::path downloadDirectoryPath;
    std::string fileToDownLoadPath;
    std::filesystem::path downloadedFilePath;
    bool loadInSequence = false;
    // The first wait after a failure; it doubles each time up to the cap.
    float timeToRecheckInSecondsIfDownloadFails = 60.0f;
    float maxRecheckSeconds = 3600.0f;
    bool downloadedSuccessfully = false;

    // Where the archive's files are unpacked: beside it, in a folder named after the game.
    std::filesystem::path UnpackedPath() const { return downloadDirectoryPath / bundleID; }

    engine::Sequence DownloadAndSaveZip(float loadTime);
    void DeleteAndRedownload();
    // The wait before the next try after `failures` failed ones.
    float RetryDelay(int failures) const;

    void Awake() override;
    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<CPPluginInitializer>& t);

private:
    bool InitiaLizeDirectories();
    bool Configured() const;
    void StartDownload(float wait);
    void UseUnpackedFiles();
    // Removes `path` only when it lies strictly inside the data folder.
    static bool RemoveInsideDataFolder(const std::filesystem::path& path);

    int failures_ = 0;
    std::shared_ptr<engine::WebRequest> request_;
};

} // namespace game
