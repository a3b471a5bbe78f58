/*
 * Keeps named overlay channels and the providers that feed them. AddProvider and SetEnabled create
 * a channel on first mention, switched off; Gather then asks the providers whose channel is on.
 * Queries go through FindChannel, which adds nothing.
 */
#include "engine/render/DebugDraw.h"

#include <algorithm>

namespace engine {

int DebugDraw::AddProvider(std::string channel, Collect collect, Switched switched) {
    // Read before `channel` is moved into the provider below.
    bool on = ChannelNamed(channel).on;
    providers_.push_back({nextId_, std::move(channel), std::move(collect), std::move(switched)});
    if (on && providers_.back().switched) providers_.back().switched(true);
    return nextId_++;
}

void DebugDraw::RemoveProvider(int id) {
    std::erase_if(providers_, [id](const Provider& p) { return p.id == id; });
}

void DebugDraw::SetEnabled(std::string_view channel, bool on) {
    Channel& c = ChannelNamed(channel);
    if (c.on == on) return;
    // Set before the providers are told, so one that asks IsEnabled sees the new state. The
    // reference c must not be used after that, as a callback may add channels and move the
    // vector's contents.
    c.on = on;
    // A copy: a provider may add or remove providers when told.
    auto providers = providers_;
    for (const Provider& p : providers)
        if (p.channel == channel && p.switched) p.switched(on);
}

bool DebugDraw::IsEnabled(std::string_view channel) const {
    const Channel* c = FindChannel(channel);
    return c && c->on;
}

bool DebugDraw::Toggle(std::string_view channel) {
    SetEnabled(channel, !IsEnabled(channel));
    return IsEnabled(channel);
}

bool DebugDraw::active() const {
    return std::any_of(channels_.begin(), channels_.end(), [](const Channel& c) { return c.on; });
}

void DebugDraw::Gather(std::vector<DebugSegment>& out) const {
    for (const Provider& p : providers_)
        if (p.collect && IsEnabled(p.channel)) p.collect(out);
}

DebugDraw::Channel& DebugDraw::ChannelNamed(std::string_view name) {
    for (Channel& c : channels_)
        if (c.name == name) return c;
    channels_.push_back({std::string(name), false});
    return channels_.back();
}

const DebugDraw::Channel* DebugDraw::FindChannel(std::string_view name) const {
    for (const Channel& c : channels_)
        if (c.name == name) return &c;
    return nullptr;
}

} // namespace engine
