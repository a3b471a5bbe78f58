#pragma once

#include "engine/core/Engine.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace engine {

class ReadContext;

// An object template: a file holding one object hierarchy, instantiated with overrides.
class Template {
public:
    Template() = default;
    Template(std::string path, std::shared_ptr<const nlohmann::json> data)
        : path_(std::move(path)), data_(std::move(data)) {}
    explicit operator bool() const { return data_ != nullptr; }
    const std::string& path() const { return path_; }
    const nlohmann::json* data() const { return data_.get(); }

private:
    std::string path_;
    std::shared_ptr<const nlohmann::json> data_;
};

// Creates a copy of the template at a world pose, optionally under a parent; its creation and enable
// hooks have run when it returns. Problems in the template are logged; returns null when it cannot
// be built at all.
GameObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);

// The content folder: build order, project settings, scenes and templates, and the assets loaded
// from it. It is the engine's scene source.
class ContentLibrary : public SceneSource {
public:
    // Reads build.json. Problems are listed in `errors` (and the library is still usable for what
    // loaded).
    explicit ContentLibrary(std::filesystem::path root);
    static ContentLibrary* Current();

    const std::filesystem::path& root() const { return root_; }
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& scenePaths() const { return scenes_; }
    bool IsKnownTag(const std::string& tag) const;
    // Resolves a content-relative path. Refuses absolute paths and paths that climb out of the folder.
    std::filesystem::path Resolve(const std::string& relative, ReadContext* ctx = nullptr) const;

    // Parsed template file, cached, failures too. Null (with an error in ctx) when missing or malformed.
    std::shared_ptr<const nlohmann::json> LoadTemplateData(const std::string& path, ReadContext& ctx);
    Template LoadTemplate(const std::string& path, ReadContext& ctx);

    // Loaded assets by path, so each file is read once.
    std::shared_ptr<void> FindAsset(const std::string& key) const;
    void StoreAsset(const std::string& key, std::shared_ptr<void> asset);

    // SceneSource
    int SceneCount() const override { return static_cast<int>(scenes_.size()); }
    std::string SceneName(int buildIndex) const override;
    std::unique_ptr<PreparedScene> Prepare(int buildIndex, std::atomic<float>& progress) override;
    void Instantiate(PreparedScene& prepared, Scene& scene) override;

    // Builds an object hierarchy from an object description into `scene` (activation is up to the
    // caller). Used by scenes and templates alike.
    GameObject* BuildObject(const nlohmann::json& spec, Transform* parent, Scene* scene, ReadContext& ctx);

    // Checks every scene of the build order and every template file; returns the problems found.
    static std::vector<std::string> Validate(const std::filesystem::path& root);

private:
    bool ReadJsonFile(const std::string& relative, nlohmann::json& out, std::string& error) const;
    void PreloadTemplates(const nlohmann::json& spec, ReadContext& ctx, std::set<std::string>& seen);
    void PreloadTemplates(const nlohmann::json& spec, ReadContext& ctx, std::set<std::string>& seen,
                          std::vector<std::shared_ptr<const nlohmann::json>>& found);
    GameObject* BuildInstance(const nlohmann::json& spec, Transform* parent, Scene* scene, ReadContext& ctx);
    void ApplyObjectSettings(const nlohmann::json& spec, GameObject& o, ReadContext& ctx);
    void ApplyComponentFields(Component& c, const nlohmann::json& fields, ReadContext& ctx);

    std::filesystem::path root_;
    std::vector<std::string> scenes_;
    std::set<std::string> tags_;
    bool checkTags_ = false;
    std::vector<std::string> errors_;

    mutable std::mutex mutex_;
    // A template file as read: its data, or why it could not be used.
    struct LoadedTemplate {
        std::shared_ptr<const nlohmann::json> data;
        std::string error;
    };
    std::map<std::string, LoadedTemplate> templates_;
    std::set<std::string> templatesBeingBuilt_;
    std::map<std::string, std::shared_ptr<void>> assets_;
};

} // namespace engine
