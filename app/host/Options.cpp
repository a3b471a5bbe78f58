#include "app/host/Options.h"

#include <cstdlib>
#include <stdexcept>

namespace app {

namespace {

bool ParseNumber(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

bool ParseWhole(const std::string& text, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

} // namespace

std::string DefaultContentDir() {
    if (const char* env = std::getenv("CONVOY_CONTENT")) return env;
    return CONVOY_CONTENT_DIR;
}

std::string Usage() {
    return "usage: convoy [options]            play\n"
           "       convoy validate [DIR]       check every content file\n"
           "       convoy bake-navmesh [--check] [DIR]\n"
           "                                   build the scenes' nav meshes into DIR/navmesh; with\n"
           "                                   --check, only say which are missing or out of date\n"
           "  --headless            run without a window\n"
           "  --content DIR         content folder (default: the shipped content)\n"
           "  --scene N             build index to start in (default 0)\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds\n"
           "  --dt S                frame delta when headless (default 1/60)\n"
           "  --prefs DIR           folder of the preference store\n"
           "  --script FILE         play a script of timed inputs\n"
           "  --log                 print the event log\n"
           "  --screenshot FILE     write a PNG of the frame given by --at-frame\n"
           "  --at-frame N          frame of the screenshot (default: the last)\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    size_t i = 0;
    if (!args.empty() && args[0] == "validate") {
        o.command = Options::Command::Validate;
        if (args.size() > 2) {
            error = "validate takes at most one folder";
            return std::nullopt;
        }
        if (args.size() == 2) o.contentDir = args[1];
        return o;
    }
    if (!args.empty() && args[0] == "bake-navmesh") {
        o.command = Options::Command::BakeNavMesh;
        for (size_t k = 1; k < args.size(); ++k) {
            if (args[k] == "--check") {
                o.checkOnly = true;
            } else if (o.contentDir.empty() && args[k].rfind("--", 0) != 0) {
                o.contentDir = args[k];
            } else {
                error = "bake-navmesh takes --check and at most one folder";
                return std::nullopt;
            }
        }
        return o;
    }
    auto value = [&](const std::string& flag) -> const std::string* {
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return nullptr;
        }
        return &args[++i];
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string* v = nullptr;
        if (a == "--help" || a == "-h") {
            o.command = Options::Command::Help;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--log") {
            o.log = true;
        } else if (a == "--content" || a == "--prefs" || a == "--script" || a == "--screenshot") {
            if (!(v = value(a))) return std::nullopt;
            if (a == "--content")
                o.contentDir = *v;
            else if (a == "--prefs")
                o.prefsDir = *v;
            else if (a == "--script")
                o.scriptFile = *v;
            else
                o.screenshotFile = *v;
        } else if (a == "--scene" || a == "--frames" || a == "--at-frame") {
            if (!(v = value(a))) return std::nullopt;
            long long n;
            if (!ParseWhole(*v, n) || n < 0) {
                error = a + " needs a whole number of 0 or more, got '" + *v + "'";
                return std::nullopt;
            }
            if (a == "--scene")
                o.scene = static_cast<int>(n);
            else if (a == "--frames")
                o.frames = n;
            else
                o.screenshotFrame = n;
        } else if (a == "--seconds" || a == "--dt") {
            if (!(v = value(a))) return std::nullopt;
            double d;
            if (!ParseNumber(*v, d) || d < 0 || (a == "--dt" && d <= 0)) {
                error = a + " needs a positive number, got '" + *v + "'";
                return std::nullopt;
            }
            if (a == "--seconds")
                o.seconds = d;
            else
                o.dt = d;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

} // namespace app
