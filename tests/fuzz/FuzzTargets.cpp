/*
 * Feeds raw bytes to three readers and ignores what they return, as the point is to see them
 * survive. Content and scripts are parsed as JSON first and dropped if that fails; content is then
 * built into game objects in a scratch scene and destroyed, while preferences go through a real
 * file in a scratch directory. The engine and the content library live on between calls, so a call
 * has to remove the objects it made.
 */
#include "FuzzTargets.h"

#include "app/host/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefStore.h"
#include "engine/serialize/ContentFile.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/Fields.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;
using engine::Json;

namespace {

// One engine and one content library for the whole run: building them is the slow part, and the
// library's caches are part of what is being tried.
struct World {
    World() {
        engine::Log::SetMinimumLevel(engine::LogLevel::Error);
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        engine = std::make_unique<engine::Engine>();
        library = std::make_unique<engine::ContentLibrary>(fs::path(CONVOY_SOURCE_DIR) / "content");
    }
    // Declared before the library, so it is destroyed after it.
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::ContentLibrary> library;
};

World& TheWorld() {
    static World world;
    return world;
}

std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Builds object descriptions the way a scene load does, then throws them away.
void BuildAndDiscard(World& w, const std::vector<const Json*>& specs) {
    engine::Scene scratch("fuzz", -2);
    std::vector<std::string> errors;
    engine::ReadContext ctx("fuzz.json", &errors, w.library.get());
    ctx.SetScope(std::make_shared<engine::IdScope>());
    // Activation waits until every spec is built and the deferred steps have run, so no object
    // becomes active while half set up.
    w.engine->SuspendActivation();
    std::vector<engine::GameObject*> built;
    for (const Json* spec : specs)
        if (engine::GameObject* o = w.library->BuildObject(*spec, nullptr, &scratch, ctx)) built.push_back(o);
    ctx.RunDeferred();
    w.engine->ResumeActivation();
    // Destroyed at once, while the scratch scene they were built in still exists.
    for (engine::GameObject* o : built)
        w.engine->DestroyImmediate(o);
}

} // namespace

void ContentFile(const std::uint8_t* data, std::size_t size) {
    World& w = TheWorld();
    Json doc;
    std::string reason;
    if (!engine::ParseJson(Text(data, size), doc, reason) || !doc.is_object()) return;
    // These point into `doc`, which must stay unchanged until the build is over. Values of any
    // JSON type are passed on, not just objects, so the builder gets malformed ones too.
    std::vector<const Json*> specs;
    if (doc.contains("objects") && doc["objects"].is_array())
        for (const auto& spec : doc["objects"])
            specs.push_back(&spec);
    if (doc.contains("object")) specs.push_back(&doc["object"]);
    BuildAndDiscard(w, specs);
}

void ScriptFile(const std::uint8_t* data, std::size_t size) {
    Json doc;
    std::string reason;
    if (!engine::ParseJson(Text(data, size), doc, reason)) return;
    std::string error;
    (void)app::Script::Parse(doc, "fuzz.json", error);
}

void PrefStoreFile(const std::uint8_t* data, std::size_t size) {
    TheWorld(); // quiet log
    // Memory-backed where there is one: every write is synced, and a disk makes that the cost.
    struct ScratchDir {
        fs::path path;
        ScratchDir() {
            std::error_code ec;
            fs::path base =
                fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
            path = base / ("convoy-fuzz-prefs-" + std::to_string(::getpid()));
            fs::create_directories(path, ec);
        }
        ~ScratchDir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    // Made once and removed at exit. The process id in its name keeps parallel runs apart.
    static const ScratchDir scratch;
    const fs::path& dir = scratch.path;
    std::error_code ec;
    // Emptied for each input, so that this store does not start from what an earlier one wrote.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        fs::remove_all(entry.path(), ec);
    const fs::path file = dir / engine::PrefStore::FileName;
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        // Empty input has nothing to write but still leaves an empty file for the store to open.
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    engine::PrefStore store(dir);
    (void)store.GetInt("LevelsUnlocked");
    (void)store.GetFloat("SoundVolume");
    (void)store.HasKey("PlayerCash");
    store.SetInt("LevelsUnlocked", 2);
    (void)store.GetInt("LevelsUnlocked");
}

Target TargetNamed(std::string_view name) {
    if (name == "content") return &ContentFile;
    if (name == "script") return &ScriptFile;
    if (name == "prefs") return &PrefStoreFile;
    return nullptr;
}

} // namespace fuzz
