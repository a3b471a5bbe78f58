// towngen: lays out the gameplay town from a seed and writes it as content templates.
//     towngen [--seed N] [--with-nav | --without-render | ...] <folder>
// The same seed and flags give byte-identical files. See content/templates/town/README.md.

#include "TownWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Returns the exit status so callers can write `return Usage();`. Status 2 marks a bad command
// line, while 1 is kept for a failed write.
int Usage() {
    std::fprintf(stderr, "usage: towngen [--seed N] [--with-AREA | --without-AREA]... <output folder>\n"
                         "  AREA: render (mesh renderers), physics (colliders), nav (navigation sources)\n");
    return 2;
}

// Matches the area name exactly and returns false for an unknown one, leaving `f` unchanged, so
// main can reject the flag.
bool SetFeature(towngen::Features& f, const std::string& area, bool on) {
    if (area == "render")
        f.render = on;
    else if (area == "physics")
        f.physics = on;
    else if (area == "nav")
        f.nav = on;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    towngen::TownOptions options;
    towngen::Features features;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A trailing `--seed` with no value fails this test and falls through to the usage error,
        // since it starts with a dash.
        if (a == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            options.seed = std::strtoull(argv[++i], &end, 10);
            // `end` stops at the first character that is not part of the number, so `12x` is
            // rejected.
            if (!end || *end) return Usage();
        } else if (a.rfind("--with-", 0) == 0) {
            // Flags apply in order, so for a repeated area the last one wins.
            if (!SetFeature(features, a.substr(7), true)) return Usage();
        } else if (a.rfind("--without-", 0) == 0) {
            if (!SetFeature(features, a.substr(10), false)) return Usage();
        } else if (!a.empty() && a[0] != '-' && folder.empty()) {
            // Only one folder is accepted; a second plain argument ends in the usage error.
            folder = a;
        } else {
            return Usage();
        }
    }
    if (folder.empty()) return Usage();

    towngen::TownPlan plan = towngen::PlanTown(options);
    towngen::FileSet files = towngen::RenderTown(plan, features);
    std::string error;
    if (!towngen::WriteFiles(files, folder, error)) {
        std::fprintf(stderr, "towngen: %s\n", error.c_str());
        return 1;
    }
    std::printf("towngen: %zu files in %s (%zu buildings, %zu route waypoints)\n", files.size(),
                folder.c_str(), plan.buildings.size(), plan.route.size());
    return 0;
}
