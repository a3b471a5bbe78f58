/*
 * Turns JSON scenes and templates under a content root into live game objects, collecting problems
 * as text instead of stopping at the first one. The constructor takes the build order, layer names
 * and tags from build.json. A scene then passes through two stages: Prepare parses it and fills
 * the template cache, and Instantiate builds the objects. BuildObject and BuildInstance call each
 * other to walk nested objects and templates, with a ReadContext carrying the error list, id scope
 * and depth. One mutex guards the template cache, the asset map and the set of templates under
 * construction.
 */
#include "engine/serialize/ContentLibrary.h"

#include "engine/core/Log.h"
#include "engine/serialize/ContentFile.h"
#include "engine/serialize/Fields.h"

namespace engine {

namespace {

// What Prepare hands to Instantiate and Validate, which both cast the base back to this type. The
// parsed document lives here, so references into it hold only as long as this object does.
struct PreparedJson : PreparedScene {
    std::string path;
    Json doc;
    std::vector<std::string> errors;
    // Set once the document has the shape of a scene. Template problems do not clear it: errors
    // can be non-empty while the scene is still built from what remains.
    bool ok = false;
};

// Accepted even when the project lists its own tags, so build.json need not repeat them.
const std::set<std::string> kBuiltInTags = {"Untagged",   "Respawn", "Finish",        "EditorOnly",
                                            "MainCamera", "Player",  "GameController"};

// Reports each key that is not in the allowed list, which catches misspellings that would
// otherwise be ignored. The callers here disregard the result and carry on with the keys they do
// know.
bool CheckKeys(const Json& spec, std::initializer_list<const char*> allowed, ReadContext& ctx,
               const char* what) {
    bool ok = true;
    for (const auto& [key, value] : spec.items()) {
        bool known = false;
        for (const char* a : allowed)
            known |= key == a;
        if (!known) {
            ctx.Error(std::string("unknown key '") + key + "' in " + what);
            ok = false;
        }
    }
    return ok;
}

} // namespace

// Problems go to errors_, and a bad section does not prevent the later ones from being read. Only
// an unreadable file or a root that is not an object ends the work early, leaving no scenes and
// tag checking off.
ContentLibrary::ContentLibrary(std::filesystem::path root) : root_(std::move(root)) {
    Json build;
    std::string error;
    if (!ReadJsonFile("build.json", build, error)) {
        errors_.push_back(error);
        return;
    }
    ReadContext ctx("build.json", &errors_, this);
    if (!build.is_object()) {
        ctx.Error("expected an object with \"scenes\"");
        return;
    }
    CheckKeys(build, {"scenes", "layers", "tags"}, ctx, "the build settings");
    if (!build.contains("scenes") || !build["scenes"].is_array()) {
        ctx.Error("\"scenes\" must list the scene files in build order");
    } else {
        for (const auto& s : build["scenes"]) {
            if (!s.is_string()) {
                ctx.Error("a scene entry must be a path, got " + Describe(s));
                // The bad entry takes up no build index: if the second of three entries is not a
                // string, the third scene gets index 1.
                continue;
            }
            scenes_.push_back(s.get<std::string>());
        }
    }
    if (build.contains("layers")) {
        const Json& layers = build["layers"];
        if (!layers.is_object())
            ctx.Error("\"layers\" must map layer numbers to names");
        else
            for (const auto& [key, value] : layers.items()) {
                // Stays -1 when stoi throws, as it does for "abc" or a number too large for int,
                // so the range check below reports those cases too.
                int layer = -1;
                try {
                    size_t used = 0;
                    layer = std::stoi(key, &used);
                    // stoi stops at the first character it cannot use: "12abc" gives 12 with used
                    // = 2, while the key has 5 characters, so it is refused.
                    if (used != key.size()) layer = -1;
                } catch (...) {}
                if (layer < 0 || layer > 31 || !value.is_string()) {
                    ctx.Error("layer \"" + key + "\": expected a number 0-31 naming a string");
                    continue;
                }
                // The names are stored in the engine, not in the library, so a library made with
                // no current engine checks the layers and keeps none of them.
                if (Engine::HasCurrent()) Engine::Current().SetLayerName(layer, value.get<std::string>());
            }
    }
    if (build.contains("tags")) {
        if (!build["tags"].is_array())
            ctx.Error("\"tags\" must list tag names");
        else {
            // The presence of the list turns checking on, even if it is empty; then the built-in
            // tags alone are accepted. Without a "tags" list, IsKnownTag accepts any name.
            checkTags_ = true;
            for (const auto& t : build["tags"])
                if (t.is_string())
                    tags_.insert(t.get<std::string>());
                else
                    ctx.Error("a tag must be a string, got " + Describe(t));
        }
    }
}

// Null when there is no engine, when it has no scene source, or when its source is some other kind
// of SceneSource.
ContentLibrary* ContentLibrary::Current() {
    return Engine::HasCurrent() ? dynamic_cast<ContentLibrary*>(Engine::Current().sceneSource()) : nullptr;
}

bool ContentLibrary::IsKnownTag(const std::string& tag) const {
    return !checkTags_ || kBuiltInTags.count(tag) || tags_.count(tag);
}

// Returns an empty path on refusal, which callers test for; the reason is reported only if a
// context is given. The check works on the path's text and does not ask whether the file exists.
std::filesystem::path ContentLibrary::Resolve(const std::string& relative, ReadContext* ctx) const {
    std::filesystem::path p(relative);
    bool escapes = p.is_absolute() || relative.empty();
    // Compares whole path components, so "a..b.json" is allowed, while "a/../b.json" is refused
    // even though it would end up inside the folder.
    for (const auto& part : p)
        if (part == "..") escapes = true;
    if (escapes) {
        if (ctx)
            ctx->Error("content path \"" + relative +
                       "\" must be relative and stay inside the content folder");
        return {};
    }
    return root_ / p;
}

// Prefixes the reason with the content-relative path, so messages name the file as content refers
// to it and not by its full location.
bool ContentLibrary::ReadJsonFile(const std::string& relative, Json& out, std::string& error) const {
    std::filesystem::path full = Resolve(relative);
    if (full.empty()) {
        error = relative + ": content path must be relative and stay inside the content folder";
        return false;
    }
    std::string reason;
    if (!engine::ReadJsonFile(full, out, reason)) {
        error = relative + ": " + reason;
        return false;
    }
    return true;
}

// The file name without folder or extension: "scenes/Level1.json" gives "Level1". An index out of
// range gives an empty string.
std::string ContentLibrary::SceneName(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) return {};
    return std::filesystem::path(scenes_[static_cast<size_t>(buildIndex)]).stem().string();
}

// Looks in the cache, reads the file with the mutex released, then locks again to store the
// result. Two threads may therefore parse the same file at once; emplace keeps the first entry,
// and both return that one.
std::shared_ptr<const Json> ContentLibrary::LoadTemplateData(const std::string& path, ReadContext& ctx) {
    {
        std::lock_guard lock(mutex_);
        auto it = templates_.find(path);
        if (it != templates_.end()) {
            // A template that failed is not read again for every instance of it.
            if (!it->second.data) ctx.Error(it->second.error);
            return it->second.data;
        }
    }
    // A refused path is reported here and never enters the cache, so it is reported again on the
    // next request.
    if (Resolve(path, &ctx).empty()) return nullptr;
    auto doc = std::make_shared<Json>();
    std::string error;
    if (ReadJsonFile(path, *doc, error)) {
        // Later code indexes "object" on the const document without checking, which nlohmann::json
        // allows only if the key exists. This test is what guarantees it.
        if (!doc->is_object() || !doc->contains("object") || !(*doc)["object"].is_object())
            error = path + ": a template holds one {\"object\": {...}}";
    }
    std::lock_guard lock(mutex_);
    // The document becomes const on entering the cache, since its holders share the same copy. An
    // entry has either data or an error, and null data marks the failure.
    auto [it, inserted] = templates_.emplace(path, error.empty() ? LoadedTemplate{std::move(doc), {}}
                                                                 : LoadedTemplate{nullptr, error});
    if (!it->second.data) ctx.Error(it->second.error);
    return it->second.data;
}

Template ContentLibrary::LoadTemplate(const std::string& path, ReadContext& ctx) {
    auto data = LoadTemplateData(path, ctx);
    return data ? Template(path, data) : Template();
}

// The type is erased, so a caller must cast back to the type that was stored under this key. Null
// means nothing is stored there.
std::shared_ptr<void> ContentLibrary::FindAsset(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = assets_.find(key);
    return it == assets_.end() ? nullptr : it->second;
}

// Replaces an earlier asset under the same key; anyone still holding the old shared_ptr keeps that
// asset alive.
void ContentLibrary::StoreAsset(const std::string& key, std::shared_ptr<void> asset) {
    std::lock_guard lock(mutex_);
    assets_[key] = std::move(asset);
}

// Scans one document and appends newly loaded templates to the list without scanning them; the
// other overload does that. A path enters the seen set before its load, so a failing template is
// tried once per scan.
void ContentLibrary::PreloadTemplates(const Json& spec, ReadContext& ctx, std::set<std::string>& seen,
                                      std::vector<std::shared_ptr<const Json>>& found) {
    if (spec.is_object()) {
        if (spec.contains("template") && spec["template"].is_string()) {
            std::string path = spec["template"].get<std::string>();
            if (seen.insert(path).second)
                if (auto data = LoadTemplateData(path, ctx)) found.push_back(std::move(data));
        }
        for (const auto& [key, value] : spec.items())
            if (value.is_structured()) PreloadTemplates(value, ctx, seen, found);
    } else if (spec.is_array()) {
        for (const auto& e : spec)
            PreloadTemplates(e, ctx, seen, found);
    } else if (spec.is_string()) {
        // Template fields name template files too; warm the cache for the ones that exist.
        const std::string& s = spec.get_ref<const std::string&>();
        if (s.size() > 5 && s.rfind("templates/", 0) == 0 && s.ends_with(".json") && seen.insert(s).second) {
            // The string may not be meant as a template, so its errors go to a throwaway list. The
            // cache still remembers the failure, and a later load of the same path reports it.
            std::vector<std::string> ignored;
            ReadContext quiet(s, &ignored, this);
            if (auto data = LoadTemplateData(s, quiet)) found.push_back(std::move(data));
        }
    }
}

// Ends even when templates refer to each other in a circle, because a path already in the seen set
// is not queued a second time.
void ContentLibrary::PreloadTemplates(const Json& spec, ReadContext& ctx, std::set<std::string>& seen) {
    // Templates found inside templates are scanned from a list, not by recursion: a long chain of
    // them costs no stack (each file's own nesting is bounded when it is parsed).
    std::vector<std::shared_ptr<const Json>> pending;
    PreloadTemplates(spec, ctx, seen, pending);
    while (!pending.empty()) {
        // Taken out of the list before scanning: the scan can append to the list and reallocate
        // it, and the pointer held here keeps the document alive meanwhile.
        auto data = std::move(pending.back());
        pending.pop_back();
        PreloadTemplates(*data, ctx, seen, pending);
    }
}

// Does the file reading and creates no game objects. It returns an object even on failure, with ok
// left false and the reason in its errors, so the caller can pass it on without a null check.
std::unique_ptr<PreparedScene> ContentLibrary::Prepare(int buildIndex, std::atomic<float>& progress) {
    auto prepared = std::make_unique<PreparedJson>();
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        prepared->errors.push_back("no scene with build index " + std::to_string(buildIndex));
        return prepared;
    }
    prepared->path = scenes_[static_cast<size_t>(buildIndex)];
    std::string error;
    progress = 0.05f;
    if (!ReadJsonFile(prepared->path, prepared->doc, error)) {
        prepared->errors.push_back(error);
        progress = 1.0f;
        return prepared;
    }
    progress = 0.5f;
    ReadContext ctx(prepared->path, &prepared->errors, this);
    if (!prepared->doc.is_object() || !prepared->doc.contains("objects") ||
        !prepared->doc["objects"].is_array()) {
        ctx.Error("a scene holds {\"objects\": [...]}");
        progress = 1.0f;
        return prepared;
    }
    // Shared by the scene's root objects, so a template used by several of them is loaded and
    // scanned once.
    std::set<std::string> seen;
    const Json& objects = prepared->doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        PreloadTemplates(objects[i], ctx, seen);
        // Loading covers the second half of the range: with 4 objects, the first brings it to 0.5
        // + 0.5 * 1 / 4 = 0.625. An empty list skips the loop, so there is no division by zero.
        progress = 0.5f + 0.5f * static_cast<float>(i + 1) / static_cast<float>(objects.size());
    }
    prepared->ok = true;
    progress = 1.0f;
    return prepared;
}

// Expects an object made by Prepare, since the cast is unchecked. Errors from preparing are logged
// together with those from building, also when the scene cannot be built.
void ContentLibrary::Instantiate(PreparedScene& preparedBase, Scene& scene) {
    auto& prepared = static_cast<PreparedJson&>(preparedBase);
    std::vector<std::string> errors = prepared.errors;
    if (prepared.ok) {
        ReadContext ctx(prepared.path, &errors, this);
        // One scope for the whole scene, so an id must be unique across its root objects and their
        // children. Ids inside a template live in a scope of their own.
        ctx.SetScope(std::make_shared<IdScope>());
        if (prepared.doc.contains("name") && !prepared.doc["name"].is_string())
            ctx.Error("\"name\" must be a string");
        for (const auto& spec : prepared.doc["objects"])
            BuildObject(spec, nullptr, &scene, ctx);
        // Runs after the last object is built, so that deferred work can count on objects that
        // come later in the file.
        ctx.RunDeferred();
    }
    for (const auto& e : errors)
        Log::Error(e);
}

// Applies only the keys that are present and leaves the rest alone. A template instance depends on
// this: the template's own settings are applied first, then those of the instance on top.
void ContentLibrary::ApplyObjectSettings(const Json& spec, GameObject& o, ReadContext& ctx) {
    if (spec.contains("id")) {
        const Json& id = spec["id"];
        if (!id.is_string() || id.get<std::string>().empty())
            ctx.Error("\"id\" must be a non-empty string");
        else if (auto scope = ctx.scope()) {
            // On a duplicate the first object keeps the id. The second is still built, but cannot
            // be found by it.
            auto [it, inserted] = scope->objects.emplace(id.get<std::string>(), &o);
            if (!inserted)
                ctx.Error("duplicate id '" + id.get<std::string>() + "' (also '" + it->second->Path() + "')");
        }
    }
    if (spec.contains("tag")) {
        const Json& tag = spec["tag"];
        if (!tag.is_string())
            ctx.Error("\"tag\" must be a string");
        else if (!IsKnownTag(tag.get<std::string>()))
            ctx.Error("unknown tag '" + tag.get<std::string>() + "' (add it to build.json)");
        else
            o.SetTag(tag.get<std::string>());
    }
    if (spec.contains("layer")) {
        const Json& layer = spec["layer"];
        int number = -1;
        // The range is checked on 64 bits before narrowing: 4294967297 cut to a 32-bit int would
        // become 1 and pass as a valid layer. A string is looked up as a layer name, even if it
        // consists of digits.
        if (layer.is_number_integer())
            number = layer.get<int64_t>() < 0 || layer.get<int64_t>() > 31 ? -1 : layer.get<int>();
        else if (layer.is_string())
            number = Engine::Current().NameToLayer(layer.get<std::string>());
        if (number < 0 || number > 31)
            ctx.Error("unknown layer " + Describe(layer));
        else
            o.SetLayer(number);
    }
    if (spec.contains("active")) {
        if (!spec["active"].is_boolean())
            ctx.Error("\"active\" must be true or false");
        else
            o.SetActive(spec["active"].get<bool>());
    }
    if (spec.contains("log")) {
        if (!spec["log"].is_boolean())
            ctx.Error("\"log\" must be true or false");
        else
            o.logActivation = spec["log"].get<bool>();
    }
    if (spec.contains("transform")) {
        const Json& t = spec["transform"];
        if (!t.is_object()) {
            ctx.Error("\"transform\" must be an object");
        } else {
            CheckKeys(t, {"position", "rotation", "scale"}, ctx, "a transform");
            Transform& tr = o.transform();
            if (t.contains("position")) {
                FieldScope f(ctx, "transform.position");
                Vector3 p;
                // The value is set only if it was read successfully, so a malformed position
                // leaves the one already there, such as the template's. Rotation and scale follow
                // the same rule.
                if (FieldCodec<Vector3>::Read(t["position"], p, ctx)) tr.SetLocalPosition(p);
            }
            if (t.contains("rotation")) {
                FieldScope f(ctx, "transform.rotation");
                Quaternion q;
                if (FieldCodec<Quaternion>::Read(t["rotation"], q, ctx)) tr.SetLocalRotation(q);
            }
            if (t.contains("scale")) {
                FieldScope f(ctx, "transform.scale");
                Vector3 s;
                if (FieldCodec<Vector3>::Read(t["scale"], s, ctx)) tr.SetLocalScale(s);
            }
        }
    }
}

// Writes only the fields named in the JSON, which lets the same method serve for a new component
// and for an override. An unknown field is reported and the others are still applied.
void ContentLibrary::ApplyComponentFields(Component& c, const Json& fields, ReadContext& ctx) {
    ctx.SetComponent(c.GetType().name);
    if (!fields.is_object()) {
        ctx.Error("\"fields\" must be an object");
        return;
    }
    for (const auto& [key, value] : fields.items()) {
        FieldScope f(ctx, key);
        const FieldInfo* field = c.GetType().FindField(key);
        if (!field) {
            ctx.Error("unknown field");
            continue;
        }
        field->read(c, value, ctx);
    }
}

// Creates the object, applies its settings, then adds components and finally children. Returns
// null if the description is not an object, is nested too deep, or is an instance that fails; a
// child that fails does not undo its parent.
GameObject* ContentLibrary::BuildObject(const Json& spec, Transform* parent, Scene* scene, ReadContext& ctx) {
    // The object does not exist yet, so the path for early error messages is put together from the
    // parent's.
    std::string parentPath = parent ? parent->gameObject().Path() : std::string();
    auto pathOf = [&](const std::string& name) {
        return parentPath.empty() ? name : parentPath + "/" + name;
    };
    if (!spec.is_object()) {
        ctx.SetObjectPath(pathOf("?"));
        ctx.SetComponent("");
        ctx.Error("expected an object description, got " + Describe(spec));
        return nullptr;
    }
    // The limit on parsing covers one file at a time, while templates can chain many files.
    // Counting here bounds the recursion across them: an object entered at depth 255 is built, and
    // its children are refused.
    if (ctx.depth() >= kMaxContentDepth) {
        ctx.SetObjectPath(pathOf("?"));
        ctx.SetComponent("");
        ctx.Error("objects nested deeper than " + std::to_string(kMaxContentDepth) +
                  " levels, templates included; the deeper ones are left out");
        return nullptr;
    }
    // Restores the depth in its destructor, so each return below leaves the count right for the
    // next sibling.
    struct Nesting {
        ReadContext& ctx;
        explicit Nesting(ReadContext& c) : ctx(c) { ctx.SetDepth(ctx.depth() + 1); }
        ~Nesting() { ctx.SetDepth(ctx.depth() - 1); }
    } nesting(ctx);
    if (spec.contains("template")) return BuildInstance(spec, parent, scene, ctx);

    std::string name = "GameObject";
    if (spec.contains("name")) {
        if (spec["name"].is_string()) name = spec["name"].get<std::string>();
    }
    ctx.SetObjectPath(pathOf(name));
    ctx.SetComponent("");
    // Reported only now because the path had to be set first. The object is still built, under the
    // default name.
    if (spec.contains("name") && !spec["name"].is_string()) ctx.Error("\"name\" must be a string");
    CheckKeys(spec, {"id", "name", "tag", "layer", "active", "log", "transform", "components", "children"},
              ctx, "an object");

    GameObject* o = Engine::Current().CreateObject(name, parent, scene);
    ApplyObjectSettings(spec, *o, ctx);

    if (spec.contains("components")) {
        const Json& comps = spec["components"];
        if (!comps.is_array())
            ctx.Error("\"components\" must be a list");
        else
            for (const auto& cs : comps) {
                ctx.SetObjectPath(o->Path());
                ctx.SetComponent("");
                // A bad entry is skipped and the remaining components are still added.
                if (!cs.is_object() || !cs.contains("type") || !cs["type"].is_string()) {
                    ctx.Error("a component is {\"type\": \"Name\", \"fields\": {...}}, got " + Describe(cs));
                    continue;
                }
                std::string typeName = cs["type"].get<std::string>();
                ctx.SetComponent(typeName);
                CheckKeys(cs, {"type", "fields", "enabled"}, ctx, "a component");
                const TypeInfo* type = TypeRegistry::Get().Find(typeName);
                if (!type) {
                    ctx.Error("unknown component type");
                    continue;
                }
                // The object already has its transform, so it is configured through
                // ApplyObjectSettings and not added as a component.
                if (type == &TypeOf<Transform>()) {
                    ctx.Error("the transform is set with the object's \"transform\" key");
                    continue;
                }
                if (!type->create) {
                    ctx.Error("this type cannot be added on its own");
                    continue;
                }
                Component* c = o->AddComponent(*type);
                if (cs.contains("enabled")) {
                    // Only a Behaviour has an enabled state; for other components the cast gives
                    // null and the key is an error.
                    auto* b = dynamic_cast<Behaviour*>(c);
                    if (!cs["enabled"].is_boolean())
                        ctx.Error("\"enabled\" must be true or false");
                    else if (!b)
                        ctx.Error("this component cannot be disabled");
                    else
                        b->SetEnabled(cs["enabled"].get<bool>());
                }
                if (cs.contains("fields")) ApplyComponentFields(*c, cs["fields"], ctx);
            }
    }
    if (spec.contains("children")) {
        const Json& children = spec["children"];
        if (!children.is_array()) {
            // The component loop may have left the context naming the last component, which would
            // put this error in the wrong place.
            ctx.SetObjectPath(o->Path());
            ctx.SetComponent("");
            ctx.Error("\"children\" must be a list");
        } else {
            for (const auto& child : children)
                BuildObject(child, &o->transform(), scene, ctx);
        }
    }
    return o;
}

// Builds the template's root in a context of its own, then applies the instance's name, settings,
// overrides and extra children through the caller's context. The order matters, because later
// steps replace what the template set.
GameObject* ContentLibrary::BuildInstance(const Json& spec, Transform* parent, Scene* scene,
                                          ReadContext& ctx) {
    std::string parentPath = parent ? parent->gameObject().Path() : std::string();
    std::string label =
        spec.contains("name") && spec["name"].is_string() ? spec["name"].get<std::string>() : "(template)";
    ctx.SetObjectPath(parentPath.empty() ? label : parentPath + "/" + label);
    ctx.SetComponent("");
    if (!spec["template"].is_string()) {
        ctx.Error("\"template\" must be a template path");
        return nullptr;
    }
    CheckKeys(
        spec,
        {"template", "id", "name", "tag", "layer", "active", "log", "transform", "overrides", "children"},
        ctx, "a template instance");
    std::string path = spec["template"].get<std::string>();
    auto data = LoadTemplateData(path, ctx);
    if (!data) return nullptr;
    {
        std::lock_guard lock(mutex_);
        // Holds the templates now being built. If A contains B and B contains A, the inner A is
        // already in the set and is refused. The path is erased after building, so siblings can
        // use the same template.
        if (!templatesBeingBuilt_.insert(path).second) {
            ctx.Error("template '" + path + "' contains itself");
            return nullptr;
        }
    }
    // Shares the error list, but names the template file in messages. The new id scope lets two
    // instances of one template use the same ids without clashing.
    ReadContext inner(path, ctx.errors(), this);
    inner.SetScope(std::make_shared<IdScope>());
    // The template's root is the instance itself, already counted.
    inner.SetDepth(ctx.depth() - 1);
    GameObject* o = BuildObject((*data)["object"], parent, scene, inner);
    // Runs before the overrides below, so work deferred by the template cannot overwrite a value
    // the instance sets.
    inner.RunDeferred();
    {
        std::lock_guard lock(mutex_);
        templatesBeingBuilt_.erase(path);
    }
    if (!o) return nullptr;

    // Renamed before the path is taken, so the messages that follow show the instance's final
    // name.
    if (spec.contains("name") && spec["name"].is_string()) o->SetName(spec["name"].get<std::string>());
    ctx.SetObjectPath(o->Path());
    ctx.SetComponent("");
    ApplyObjectSettings(spec, *o, ctx);

    if (spec.contains("overrides")) {
        const Json& overrides = spec["overrides"];
        if (!overrides.is_object())
            ctx.Error("\"overrides\" must map component types to fields");
        else
            for (const auto& [key, fields] : overrides.items()) {
                // The last slash separates child path from type: "Body/Arm/Light" means component
                // Light on child "Body/Arm", while plain "Light" means the root itself.
                size_t slash = key.rfind('/');
                std::string childPath = slash == std::string::npos ? "" : key.substr(0, slash);
                std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
                ctx.SetObjectPath(o->Path());
                ctx.SetComponent(typeName);
                GameObject* target = o;
                if (!childPath.empty()) {
                    // The instance's extra children are not built yet, so an override can reach
                    // only objects that come from the template.
                    Transform* t = o->transform().Find(childPath);
                    if (!t) {
                        ctx.Error("override names child '" + childPath +
                                  "', which the template does not have");
                        continue;
                    }
                    target = &t->gameObject();
                    ctx.SetObjectPath(target->Path());
                }
                const TypeInfo* type = TypeRegistry::Get().Find(typeName);
                Component* c = type ? target->GetComponent(*type) : nullptr;
                if (!c) {
                    ctx.Error(type ? "override for a component the object does not have"
                                   : "unknown component type");
                    continue;
                }
                ApplyComponentFields(*c, fields, ctx);
            }
    }
    if (spec.contains("children")) {
        const Json& children = spec["children"];
        if (!children.is_array())
            ctx.Error("\"children\" must be a list");
        else
            for (const auto& child : children)
                BuildObject(child, &o->transform(), scene, ctx);
    }
    return o;
}

namespace {

// Null position and rotation keep the transform given in the template. Activation stays suspended
// until references and pose are in place, so the hooks run by ActivateBuilt find a finished
// object.
GameObject* InstantiateAt(const Template& t, Transform* parent, const Vector3* position,
                          const Quaternion* rotation) {
    ContentLibrary* library = ContentLibrary::Current();
    if (!t || !library) {
        Log::Error("Instantiate: ", t ? "no content is loaded" : "the template is empty");
        return nullptr;
    }
    // A non-null library implies a current engine, so this needs no check of its own.
    Engine& engine = Engine::Current();
    std::vector<std::string> errors;
    ReadContext ctx(t.path(), &errors, library);
    ctx.SetScope(std::make_shared<IdScope>());
    Scene* scene = parent ? parent->gameObject().scene() : &engine.activeScene();
    engine.SuspendActivation();
    GameObject* o = library->BuildObject((*t.data())["object"], parent, scene, ctx);
    ctx.RunDeferred();
    // Sets the world pose after building, replacing the template's own position; its scale is
    // kept.
    if (o && position) o->transform().SetPosition(*position);
    if (o && rotation) o->transform().SetRotation(*rotation);
    engine.ResumeActivation();
    for (const auto& e : errors)
        Log::Error(e);
    if (o) engine.ActivateBuilt(o);
    return o;
}

} // namespace

GameObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
    return InstantiateAt(t, parent, &position, &rotation);
}

GameObject* Instantiate(const Template& t, Transform* parent) {
    return InstantiateAt(t, parent, nullptr, nullptr);
}

// Builds the content for real instead of only checking its syntax, so unknown types, fields and
// overrides come to light as well. Works with or without a running engine.
std::vector<std::string> ContentLibrary::Validate(const std::filesystem::path& root) {
    // Declared first so that it is destroyed last, after the library and the scratch scenes that
    // depend on it.
    std::unique_ptr<Engine> own;
    if (!Engine::HasCurrent()) own = std::make_unique<Engine>();
    Engine& engine = Engine::Current();
    // Created once an engine exists, so the layer names from build.json are registered and layers
    // given by name can be resolved.
    ContentLibrary library(root);
    std::vector<std::string> errors = library.errors();

    // Builds the given roots in one id scope, as Instantiate does for a scene, and destroys them
    // before the scratch scene goes out of scope. ActivateBuilt is not called for them.
    auto buildAndDiscard = [&](const std::string& file, const std::vector<const Json*>& specs) {
        Scene scratch("validate", -2);
        ReadContext ctx(file, &errors, &library);
        ctx.SetScope(std::make_shared<IdScope>());
        engine.SuspendActivation();
        std::vector<GameObject*> built;
        for (const Json* spec : specs)
            if (GameObject* o = library.BuildObject(*spec, nullptr, &scratch, ctx)) built.push_back(o);
        ctx.RunDeferred();
        engine.ResumeActivation();
        for (GameObject* o : built)
            engine.DestroyImmediate(o);
    };

    for (int i = 0; i < library.SceneCount(); ++i) {
        std::atomic<float> progress{0};
        auto prepared = library.Prepare(i, progress);
        auto& pj = static_cast<PreparedJson&>(*prepared);
        errors.insert(errors.end(), pj.errors.begin(), pj.errors.end());
        if (!pj.ok) continue;
        std::vector<const Json*> specs;
        // The pointers refer into pj.doc, which the prepared object keeps alive until the build
        // below is done.
        for (const auto& spec : pj.doc["objects"])
            specs.push_back(&spec);
        buildAndDiscard(pj.path, specs);
    }

    std::error_code ec;
    std::filesystem::path templates = root / "templates";
    if (std::filesystem::is_directory(templates, ec)) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(templates, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        // Directory order is unspecified; sorting gives the problems a stable order from run to
        // run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            ReadContext ctx(file, &errors, &library);
            auto data = library.LoadTemplateData(file, ctx);
            // Built on its own, so a template that no scene uses is checked too.
            if (data) buildAndDiscard(file, {&(*data)["object"]});
        }
    }
    return errors;
}

} // namespace engine
