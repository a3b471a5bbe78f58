#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One world-space segment of a debug overlay.
struct DebugSegment {
    Vector3 from;
    Vector3 to;
    Color color = Color::White();
};

// Debug overlays drawn over the scene in the main camera's view: collider outlines, navigation
// meshes, agents' paths. The lines come from areas the renderer knows nothing of: each registers a
// provider under a named channel ("colliders", "navigation"), and while that channel is switched on
// the provider is asked for its lines once a frame. Channels start off; switching one tells its
// providers, so that an area collects lines only while someone looks at them.
class DebugDraw {
public:
    using Collect = std::function<void(std::vector<DebugSegment>& out)>;
    using Switched = std::function<void(bool on)>;

    // Returns an id for RemoveProvider. A provider joining a channel that is on is told at once.
    int AddProvider(std::string channel, Collect collect, Switched switched = {});
    void RemoveProvider(int id);

    void SetEnabled(std::string_view channel, bool on);
    bool IsEnabled(std::string_view channel) const;
    // Flips the channel; returns its new state.
    bool Toggle(std::string_view channel);
    // Whether any channel is on.
    bool active() const;

    // Appends this frame's lines of every channel that is on, in the order providers were added.
    void Gather(std::vector<DebugSegment>& out) const;

private:
    struct Provider {
        int id;
        std::string channel;
        Collect collect;
        Switched switched;
    };
    struct Channel {
        std::string name;
        bool on = false;
    };
    Channel& ChannelNamed(std::string_view name);
    const Channel* FindChannel(std::string_view name) const;

    std::vector<Provider> providers_;
    std::vector<Channel> channels_;
    int nextId_ = 1;
};

} // namespace engine
