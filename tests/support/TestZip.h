#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// One entry of an archive a test builds, hostile ones included.
struct ZipEntry {
    std::string name;
    std::string data;
    bool link = false;    // a Unix symbolic link whose target is `data`
    bool deflate = false; // compressed (else stored)
};

// The bytes of a zip archive holding `entries` in order. Names go in as given, even unsafe ones.
std::string MakeZip(const std::vector<ZipEntry>& entries);

} // namespace test
