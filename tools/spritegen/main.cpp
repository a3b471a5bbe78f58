// spritegen: draws the HUD's sprites and writes them as PNG files into the content folder.
//     spritegen <content folder>

#include "Sprites.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: spritegen <content folder>\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    int written = 0;
    for (const auto& s : spritegen::HudSprites()) {
        std::filesystem::path file = root / s.file;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!s.image->SavePng(file.string())) return 1;
        ++written;
    }
    std::printf("spritegen: %d sprites in %s\n", written, root.string().c_str());
    return 0;
}
