/*
 * Tells where a level stands in its task list. The meaning of a `none` entry depends on its
 * position: last in the list it is the end, elsewhere a slot without a task. For the list {task,
 * none, task, none}, index 1 is a character, index 2 the last task and index 3 completion.
 */
#include "game/missions/xLevel.h"

#include "engine/serialize/Fields.h"

namespace game {

void xLevel::Reflect(engine::RecordBuilder<xLevel>& r) {
    r.Field("m_Tasks", &xLevel::m_Tasks);
    r.Field("m_TaskObjects", &xLevel::m_TaskObjects);
    r.Field("currentTaskNo", &xLevel::currentTaskNo);
}

namespace {
// Guards the queries below: an empty list, -1 or an index past the end makes them answer false or
// null.
bool Valid(const xLevel& l) {
    return !l.m_Tasks.empty() && l.currentTaskNo >= 0 &&
           static_cast<size_t>(l.currentTaskNo) < l.m_Tasks.size();
}
// Adding to i avoids size() - 1, which would wrap around for an empty list.
bool IsTrailing(const xLevel& l, size_t i) { return i + 1 == l.m_Tasks.size(); }
} // namespace

bool xLevel::isACharacter() const {
    if (!Valid(*this)) return false;
    size_t i = static_cast<size_t>(currentTaskNo);
    return m_Tasks[i] == LevelTask::none && !IsTrailing(*this, i);
}

bool xLevel::areAllTasksComplete() const {
    if (!Valid(*this)) return false;
    size_t i = static_cast<size_t>(currentTaskNo);
    return m_Tasks[i] == LevelTask::none && IsTrailing(*this, i);
}

bool xLevel::isLastTask() const {
    if (!Valid(*this)) return false;
    size_t next = static_cast<size_t>(currentTaskNo) + 1;
    return next < m_Tasks.size() && m_Tasks[next] == LevelTask::none && IsTrailing(*this, next);
}

engine::GameObject* xLevel::CurrentTaskObject() const {
    // Needs its own bound, since the trailing task has no object and m_TaskObjects can be shorter
    // than m_Tasks.
    if (!Valid(*this) || static_cast<size_t>(currentTaskNo) >= m_TaskObjects.size()) return nullptr;
    return m_TaskObjects[static_cast<size_t>(currentTaskNo)].get();
}

} // namespace game
