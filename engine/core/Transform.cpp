/*
 * Keeps each object's local pose and derives its world pose on demand. Setters store local values,
 * converting world input through the parent's pose, then MarkDirty flags this transform and
 * everything below it; the next world read goes through UpdateWorld, which brings ancestors up to
 * date first and caches the result. The hierarchy is held twice, as a parent pointer and as the
 * parent's child list, so reparenting has to change both sides together.
 */
#include "engine/core/Transform.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

CONVOY_REGISTER(Transform)

namespace {
// An axis scaled to zero has no inverse; giving 0 keeps the division from storing infinities or
// NaN.
float SafeDivide(float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; }
} // namespace

void Transform::MarkDirty() {
    ++version_;
    worldDirty_ = true;
    if (TransformWatcher* w = watcher_) {
        // Cleared before the call, so that TransformMoved may call Watch again without the new
        // watch being wiped.
        watcher_ = nullptr;
        w->TransformMoved(*this);
    }
    // Descends even into children already dirty: version_ must change on every move, and a watcher
    // may have been set since.
    for (Transform* c : children_)
        c->MarkDirty();
}

// Stopping at a clean transform works only because MarkDirty reaches every descendant. With an
// unrotated parent at x = 10 and scale 2, a local x of 1 gives 10 + 2 * 1 = 12.
void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    if (parent_) {
        parent_->UpdateWorld();
        worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.Normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetPosition(Vector3 p) {
    if (parent_) {
        // Undoes UpdateWorld in reverse: translation, rotation, then scale. Under an unrotated
        // parent at x = 10 with scale 2, world x 14 is stored as (14 - 10) / 2 = 2.
        Vector3 rel = Quaternion::Inverse(parent_->rotation()) * (p - parent_->position());
        Vector3 s = parent_->lossyScale();
        localPosition_ = {SafeDivide(rel.x, s.x), SafeDivide(rel.y, s.y), SafeDivide(rel.z, s.z)};
    } else {
        localPosition_ = p;
    }
    MarkDirty();
}

void Transform::SetRotation(Quaternion q) {
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).Normalized() : q.Normalized();
    MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (parent_) {
        SetRotation(q);
        SetPosition(p);
        return;
    }
    // One change for both halves: physics writes every moving body this way each step.
    localRotation_ = q.Normalized();
    localPosition_ = p;
    MarkDirty();
}

void Transform::Translate(Vector3 delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
    Quaternion r = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    else
        SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Half a turn about a vertical axis through x = 5 takes an object at x = 7 to 5 - 2 = 3.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, p);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    UpdateWorld();
    Vector3 rel = Quaternion::Inverse(worldRotation_) * (p - worldPosition_);
    return {SafeDivide(rel.x, worldScale_.x), SafeDivide(rel.y, worldScale_.y),
            SafeDivide(rel.z, worldScale_.z)};
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("GetChild(", index, ") on '", gameObject().Path(), "', which has ", childCount(),
                   " children");
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (!gameObject().scene()) return 0;
    const auto& roots = gameObject().scene()->GetRootGameObjects();
    auto it = std::find(roots.begin(), roots.end(), &gameObject());
    return static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        auto& roots = gameObject().scene()->roots_;
        auto it = std::find(roots.begin(), roots.end(), &gameObject());
        if (it == roots.end()) return;
        roots.erase(it);
        // Clamped after the removal, so the index is the final place: in A B C D, moving A to 2
        // gives B C A D.
        index = std::clamp(index, 0, static_cast<int>(roots.size()));
        roots.insert(roots.begin() + index, &gameObject());
        return;
    }
    auto& list = parent_->children_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Follows the first child with each name and never backtracks to a later sibling of the same name.
// An empty path finds nothing, while a single trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t == this ? nullptr : t);
}

void Transform::RemoveChild(Transform* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts the transform itself, so this also refuses self-parenting. A cycle would
    // leave root() without an end.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("cannot parent '", gameObject().Path(), "' under its own descendant '",
                   newParent->gameObject().Path(), "'");
        return;
    }
    GameObject& go = gameObject();
    // Read while the old parent is still linked; a dirty pose computed after the switch would use
    // the new one.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    bool wasActive = go.activeInHierarchy();

    if (parent_)
        parent_->RemoveChild(this);
    else if (go.scene())
        go.scene()->RemoveRoot(&go);
    parent_ = newParent;
    Engine& engine = Engine::Current();
    if (newParent) {
        newParent->children_.push_back(this);
        if (newParent->gameObject().scene() != go.scene())
            engine.MoveToScene(&go, newParent->gameObject().scene());
    } else if (go.scene()) {
        go.scene()->AddRoot(&go);
    }

    if (worldPositionStays) {
        if (parent_) {
            Vector3 ps = parent_->lossyScale();
            localScale_ = {SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y),
                           SafeDivide(worldScale.z, ps.z)};
        } else {
            localScale_ = worldScale;
        }
        // localScale_ was written without MarkDirty; the two setters here flag the change.
        SetRotation(worldRot);
        SetPosition(worldPos);
    } else {
        MarkDirty();
    }

    // Compared last, so activation runs with the links and pose already in place.
    bool nowActive = go.activeSelf() && go.ParentActive();
    if (!wasActive && nowActive)
        engine.Activate(&go);
    else if (wasActive && !nowActive)
        engine.Deactivate(&go);
}

void Transform::DetachChildren() {
    // Each SetParent call removes the child from children_, which ends the loop. Going from the
    // back, children A B C join the scene's roots as C B A.
    while (!children_.empty())
        children_.back()->SetParent(nullptr, true);
}

} // namespace engine
