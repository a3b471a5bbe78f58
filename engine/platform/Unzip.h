#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// What an archive from outside may hold before it is refused whole.
struct UnzipLimits {
    size_t maxEntries = 512;
    uint64_t maxTotalBytes = 64u << 20; // unpacked, all entries together
    double maxRatio = 200.0;            // unpacked / packed bytes of one entry
};

// Unpacks zip archives from outside. Every entry is checked before anything is written: no
// absolute paths, no "..", no links, no duplicate names (ignoring case), and the limits above. The
// entries go to a temporary folder beside the target that is renamed into place only once all are
// written, so a refused or broken archive leaves the old target as it was. Each refusal is logged
// with the archive and the reason.
class Unzip {
public:
    static bool Extract(const std::filesystem::path& archive, const std::filesystem::path& target,
                        const UnzipLimits& limits = {});
    // Why an entry name is refused, or empty when it is a plain relative path.
    static std::string CheckEntryName(std::string_view name);
};

} // namespace engine
