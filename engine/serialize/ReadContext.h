#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class ContentLibrary;

// The objects a content file names by id. A template instance gets a scope of its own, so ids inside
// a template never clash with the scene's.
struct IdScope {
    std::map<std::string, GameObject*, std::less<>> objects;
};

// Where a value being read comes from, for precise error messages, and the pending work of a file
// being built: references resolve once every object of the file exists.
class ReadContext {
public:
    ReadContext(std::string file, std::vector<std::string>* errors, ContentLibrary* library = nullptr)
        : file_(std::move(file)), errors_(errors), library_(library) {}

    // "scenes/a.json: object 'Root/Child', component 'Rigidbody', field 'mass': expected a number"
    void Error(const std::string& message);
    std::string Location() const;
    bool HasErrors() const { return errors_ && !errors_->empty(); }

    const std::string& file() const { return file_; }
    void SetFile(std::string file) { file_ = std::move(file); }
    void SetObjectPath(std::string path) { objectPath_ = std::move(path); }
    void SetComponent(std::string component) { component_ = std::move(component); }
    void PushField(std::string name) { fields_.push_back(std::move(name)); }
    void PopField() { fields_.pop_back(); }

    std::shared_ptr<IdScope> scope() const { return scope_; }
    void SetScope(std::shared_ptr<IdScope> scope) { scope_ = std::move(scope); }
    ContentLibrary* library() const { return library_; }
    std::vector<std::string>* errors() const { return errors_; }
    // How many objects (template instances included) enclose the one being built.
    int depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

    // Runs after the whole file (or template instance) is built, with this location restored.
    void Defer(std::function<void(ReadContext&)> fixup);
    void RunDeferred();

private:
    struct Pending {
        ReadContext* owner;
        std::string file, objectPath, component;
        std::vector<std::string> fields;
        std::shared_ptr<IdScope> scope;
        std::function<void(ReadContext&)> fixup;
    };
    std::string file_;
    std::string objectPath_;
    std::string component_;
    std::vector<std::string> fields_;
    std::vector<std::string>* errors_;
    ContentLibrary* library_;
    std::shared_ptr<IdScope> scope_;
    int depth_ = 0;
    std::vector<Pending> deferred_;
};

// Scoped field name for error messages.
class FieldScope {
public:
    FieldScope(ReadContext& ctx, std::string name) : ctx_(ctx) { ctx_.PushField(std::move(name)); }
    ~FieldScope() { ctx_.PopField(); }
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;

private:
    ReadContext& ctx_;
};

} // namespace engine
