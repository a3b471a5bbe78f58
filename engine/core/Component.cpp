/*
 * Implements the component side of the object model: simple queries go to the owning GameObject,
 * while switching and sequences go to the running Engine. Named operations are looked up in the
 * component's TypeInfo by name and argument, then called on the component itself. The queries need
 * owner_ to be set, and whatever goes through Engine::Current() needs a live engine.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

CONVOY_REGISTER(Behaviour)

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

bool Component::IsActiveAndEnabled() const {
    return !destroyed_ && owner_->activeInHierarchy() && IsEnabled();
}

void Behaviour::SetEnabled(bool value) {
    // Setting the same value again must not fire a second OnEnable or OnDisable.
    if (enabled_ == value) return;
    enabled_ = value;
    // Before Awake or while the object is inactive only the flag is stored; Engine::Activate reads
    // it later through IsEnabled.
    if (!gameObject().activeInHierarchy() || !awoken_ || IsDestroyed()) return;
    Engine& engine = Engine::Current();
    if (value)
        engine.EnableComponent(this);
    else
        engine.DisableComponent(this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    return Engine::Current().Start(this, {}, std::move(sequence));
}

SequenceHandle Component::StartSequence(const std::string& name, Sequence sequence) {
    return Engine::Current().Start(this, name, std::move(sequence));
}

SequenceHandle Component::StartSequence(const std::string& operationName, const Value& arg) {
    const OperationInfo* op = type_->FindOperation(operationName, arg);
    if (!op || !op->startsSequence) {
        Log::Error("StartSequence: '", type_->name, "' on '", owner_->Path(), "' has no sequence '",
                   operationName, "'");
        return {};
    }
    Engine& engine = Engine::Current();
    uint64_t before = engine.nextSequenceId_;
    op->call(*this, arg);
    // The call started exactly one sequence if the object was active.
    return engine.nextSequenceId_ != before ? SequenceHandle{engine.nextSequenceId_ - 1} : SequenceHandle{};
}

bool Component::CallOperation(const std::string& operation, const Value& arg) {
    const OperationInfo* op = type_->FindOperation(operation, arg);
    if (!op) {
        // A known name with an unsuitable argument gets its own message, so it is not mistaken for
        // a misspelt name.
        if (type_->HasOperation(operation))
            Log::Error("'", type_->name, ".", operation, "' on '", owner_->Path(), "' does not take ",
                       ArgKindName(arg.Kind()));
        else
            Log::Error("'", type_->name, "' on '", owner_->Path(), "' has no operation '", operation, "'");
        return false;
    }
    op->call(*this, arg);
    return true;
}

} // namespace engine
