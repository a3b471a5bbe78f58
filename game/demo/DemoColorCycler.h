#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {
class Renderer;
class Text;
} // namespace engine

namespace game {

// Paints a renderer in one colour of a list at a time; Next (a button's click) moves to the
// following one. The label, if any, shows the colour's name.
class DemoColorCycler : public engine::Behaviour {
    CONVOY_COMPONENT(DemoColorCycler, engine::Behaviour)
public:
    engine::Ref<engine::Renderer> m_renderer; // none: the renderer on this object
    engine::Ref<engine::Text> m_label;        // optional
    std::vector<engine::Color> colors;
    std::vector<std::string> names; // one per colour; missing names show nothing

    int index() const { return index_; }
    void Next();
    void Select(int index);

    void Start() override;

    static void Reflect(engine::TypeBuilder<DemoColorCycler>& t);

private:
    int index_ = 0;
};

} // namespace game
