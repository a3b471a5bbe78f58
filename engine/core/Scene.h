#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

// One loaded scene: its root objects in order. The engine also keeps a scene of its own for the
// objects that survive scene loads.
class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
    // The scene that survives loads.
    bool persistent() const { return buildIndex_ < 0; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    void AddRoot(GameObject* o) { roots_.push_back(o); }
    void RemoveRoot(GameObject* o);

    std::string name_;
    int buildIndex_;
    std::vector<GameObject*> roots_;
};

} // namespace engine
