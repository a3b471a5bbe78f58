// modelgen: builds the game's low-poly models (cars with their templates, the vans, the
// helicopter, the pieces of the town's buildings, the props: parachute, quad bike, rowing boat)
// and writes them as content.
//     modelgen <content folder>
// The same program gives byte-identical files; see content/templates/cars/README.md.

#include "Aircraft.h"
#include "Cars.h"
#include "GlbWriter.h"
#include "JsonText.h"
#include "Props.h"
#include "Town.h"
#include "Vans.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: modelgen <content folder>\n");
        return 2;
    }
    std::string root = argv[1];
    std::string error;
    size_t files = 0;
    auto write = [&](const std::string& path, const auto& data) {
        if (!error.empty()) return;
        if (modelgen::WriteFile(root + "/" + path, data, error)) ++files;
    };
    auto kinds = modelgen::CarKinds();
    for (const auto& k : kinds) {
        write("models/cars/" + k.file + ".glb", modelgen::EncodeGlb(modelgen::BuildCar(k), 1.6f));
        write("templates/cars/" + k.file + ".json", towngen::JsonText(modelgen::CarTemplate(k)));
    }
    for (const auto& v : modelgen::VanKinds())
        write("models/vans/" + v.file + ".glb", modelgen::EncodeGlb(modelgen::BuildVan(v), 1.6f));
    for (const auto& piece : modelgen::TownPieces())
        write("models/town/" + piece.file + ".glb", modelgen::EncodeGlb(piece.model, 1.2f));
    for (const auto& part : modelgen::AircraftParts())
        write("models/aircraft/" + part.file + ".glb", modelgen::EncodeGlb(part.model, 1.6f));
    for (const auto& prop : modelgen::PropModels())
        write("models/props/" + prop.file, modelgen::EncodeGlb(prop.model, prop.glow));
    write("models/cars/wheel.glb", modelgen::EncodeGlb(modelgen::BuildWheel(), 0));
    write("templates/cars/README.md", modelgen::CarsReadme(kinds));
    if (!error.empty()) {
        std::fprintf(stderr, "modelgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("modelgen: %zu files in %s\n", files, root.c_str());
    return 0;
}
