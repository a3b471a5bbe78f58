#pragma once

namespace kits::fps {

// Where a first-person camera takes its look rates from: degrees-per-frame-like units, right and up
// positive. The player's input mapping offers it on the player object.
class LookInput {
public:
    virtual ~LookInput() = default;
    virtual float LookX() const = 0;
    virtual float LookY() const = 0;
};

} // namespace kits::fps
