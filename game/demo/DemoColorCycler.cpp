/*
 * Steps through a list of colours and names by a shared index. Start, Next and outside callers all
 * go through Select, which wraps the index, paints the material and then updates the label.
 */
#include "game/demo/DemoColorCycler.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"

namespace game {

CONVOY_REGISTER(DemoColorCycler)

void DemoColorCycler::Reflect(engine::TypeBuilder<DemoColorCycler>& t) {
    t.Field("m_renderer", &DemoColorCycler::m_renderer);
    t.Field("m_label", &DemoColorCycler::m_label);
    t.Field("colors", &DemoColorCycler::colors);
    t.Field("names", &DemoColorCycler::names);
    t.Operation("Next", &DemoColorCycler::Next);
    t.Operation("Select", &DemoColorCycler::Select);
}

void DemoColorCycler::Start() { Select(index_); }

void DemoColorCycler::Next() { Select(index_ + 1); }

void DemoColorCycler::Select(int index) {
    if (colors.empty()) return; // nothing to cycle through (and no modulus by zero)
    int n = static_cast<int>(colors.size());
    // The second modulus brings negative indices into range: with 3 colours, 3 becomes 0, and -1
    // gives -1, then 2, then 2.
    index_ = ((index % n) + n) % n;
    engine::Renderer* renderer = m_renderer ? m_renderer.get() : GetComponent<engine::Renderer>();
    if (renderer) renderer->material()->color = colors[static_cast<size_t>(index_)];
    // A colour without a name clears the label, so the previous name does not linger.
    if (engine::Text* label = m_label.get())
        label->SetText(static_cast<size_t>(index_) < names.size() ? names[static_cast<size_t>(index_)] : "");
}

} // namespace game
