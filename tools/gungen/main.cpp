// gungen: builds the first-person gun models and writes them as content.
//     gungen <content folder>
// Writes models/weapons/<gun>.glb and models/weapons/README.md; the same program gives the same bytes.

#include "GlbWriter.h"
#include "Guns.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: gungen <content folder>\n");
        return 2;
    }
    std::string root = argv[1];
    std::string error;
    std::string readme = "# Gun models\n\nMade by `tools/gungen` (`gungen content`); do not edit by hand. Each model "
                         "has its grip at the origin, x right, y up and z along the barrel, in metres.\n\n"
                         "| file | gun | muzzle | triangles |\n|---|---|---|---|\n";
    for (const gungen::GunKind& k : gungen::GunKinds()) {
        modelgen::ModelBuilder m = k.build();
        if (!modelgen::WriteFile(root + "/models/weapons/" + k.file + ".glb", modelgen::EncodeGlb(m, 0), error)) break;
        char line[200];
        std::snprintf(line, sizeof line, "| `%s.glb` | %s | (%.3f, %.3f, %.3f) | %zu |\n", k.file.c_str(),
                      k.title.c_str(), k.muzzle.x, k.muzzle.y, k.muzzle.z, m.triangleCount());
        readme += line;
    }
    if (error.empty()) modelgen::WriteFile(root + "/models/weapons/README.md", readme, error);
    if (!error.empty()) {
        std::fprintf(stderr, "gungen: %s\n", error.c_str());
        return 1;
    }
    std::printf("gungen: %zu models in %s/models/weapons\n", gungen::GunKinds().size(), root.c_str());
    return 0;
}
