/*
 * Prefixes errors with the file, object, component and field being read, and holds back work until
 * a file's objects exist. Defer copies the current location and scope beside each fixup, and
 * RunDeferred gives them back through a fresh context, so late errors still name the right place.
 */
#include "engine/serialize/ReadContext.h"

#include "engine/core/Log.h"

namespace engine {

std::string ReadContext::Location() const {
    std::string where = file_.empty() ? "(content)" : file_;
    if (!objectPath_.empty()) where += ": object '" + objectPath_ + "'";
    if (!component_.empty()) where += ", component '" + component_ + "'";
    if (!fields_.empty()) {
        std::string f;
        for (const auto& part : fields_) {
            // An index joins without a dot: "points", "[2]", "x" becomes points[2].x.
            if (!f.empty() && part[0] != '[') f += '.';
            f += part;
        }
        where += ", field '" + f + "'";
    }
    return where;
}

void ReadContext::Error(const std::string& message) {
    std::string line = Location() + ": " + message;
    if (errors_)
        errors_->push_back(line);
    else
        Log::Error(line);
}

void ReadContext::Defer(std::function<void(ReadContext&)> fixup) {
    deferred_.push_back({this, file_, objectPath_, component_, fields_, scope_, std::move(fixup)});
}

void ReadContext::RunDeferred() {
    auto pending = std::move(deferred_);
    deferred_.clear();
    for (auto& p : pending) {
        ReadContext ctx(p.file, errors_, library_);
        ctx.objectPath_ = p.objectPath;
        ctx.component_ = p.component;
        ctx.fields_ = p.fields;
        ctx.scope_ = p.scope;
        p.fixup(ctx);
    }
}

} // namespace engine
