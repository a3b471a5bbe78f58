// spritegen: draws the HUD's sprites and the world's drawn textures and writes them as PNG files
// into the content folder.
//     spritegen <content folder>

#include "Sprites.h"
#include "Textures.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: spritegen <content folder>\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    int written = 0;
    std::vector<spritegen::Sprite> all = spritegen::HudSprites();
    for (auto& t : spritegen::WorldTextures()) all.push_back(std::move(t));
    for (const auto& s : all) {
        std::filesystem::path file = root / s.file;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!s.image->SavePng(file.string())) return 1;
        ++written;
    }
    std::printf("spritegen: %d sprites in %s\n", written, root.string().c_str());
    return 0;
}
