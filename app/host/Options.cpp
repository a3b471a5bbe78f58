/*
 * Turns the argument list into an Options value or a single error message. A leading validate or
 * bake-navmesh selects a small grammar of its own; everything else goes through one loop from left
 * to right, in which a flag with a value also consumes the argument after it. Numbers are checked
 * for form and range before they are stored, and a repeated flag replaces its earlier value. The
 * first problem ends parsing with nullopt.
 */
#include "app/host/Options.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// Numbers are read whole and strictly: no spaces, no sign games, no wrap, nothing infinite.
bool ParseNumber(const std::string& text, double& out) {
    // from_chars ignores the locale and stops at the first character it cannot use, so comparing
    // ptr with end is what refuses "1.5x". It also accepts "inf" and "nan", which isfinite turns
    // away.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseWhole(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    // A number too large for long long is reported in ec and does not wrap. "-5" is read as a
    // valid number while "+5" is refused, so callers must test the lower bound themselves.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// A single dash is no flag, so "--scene -5" gets as far as the range check and its more exact
// message.
bool LooksLikeFlag(const std::string& text) { return text.size() > 1 && text[0] == '-' && text[1] == '-'; }

// Longest headless frame: the simulation is built for small steps, and a huge one only overflows.
constexpr double kMaxDt = 1.0;

} // namespace

std::string DefaultContentDir() {
    // The environment variable takes precedence over the built-in folder; a folder given on the
    // command line is preferred to both by the callers.
    if (const char* env = std::getenv("CONVOY_CONTENT")) return env;
    return CONVOY_CONTENT_DIR;
}

std::string Usage() {
    // The defaults and limits in this text are written by hand: a change to the Options defaults
    // or to kMaxDt has to be repeated here.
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
           "  --dt S                frame delta when headless, up to 1 (default 1/60)\n"
           "  --prefs DIR           folder of the preference store\n"
           "  --script FILE         play a script of timed inputs\n"
           "  --log                 print the event log\n"
           "  --seed N              play the same robbers, shots and effects as any run with N\n"
           "  --screenshot FILE     write a PNG of the frame given by --at-frame\n"
           "  --at-frame N          frame of the screenshot (default: the last)\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    size_t i = 0;
    // The subcommands are recognised only as the first argument.
    if (!args.empty() && args[0] == "validate") {
        o.command = Options::Command::Validate;
        if (args.size() > 2) {
            error = "validate takes at most one folder";
            return std::nullopt;
        }
        if (args.size() == 2) {
            // An empty name would quietly mean the shipped content, not what was typed.
            if (args[1].empty()) {
                error = "validate needs a folder name, got an empty one";
                return std::nullopt;
            }
            o.contentDir = args[1];
        }
        // Without a folder contentDir stays empty, and Main puts the default in its place.
        return o;
    }
    if (!args.empty() && args[0] == "bake-navmesh") {
        o.command = Options::Command::BakeNavMesh;
        // --check and the folder may come in either order.
        for (size_t k = 1; k < args.size(); ++k) {
            if (args[k] == "--check") {
                o.checkOnly = true;
            } else if (args[k].empty()) {
                error = "bake-navmesh needs a folder name, got an empty one";
                return std::nullopt;
            } else if (o.contentDir.empty() && args[k].rfind("--", 0) != 0) {
                // rfind with position 0 can match only at the start, so the condition above tests
                // for the prefix "--". A second folder or an unknown flag falls through to the
                // error.
                o.contentDir = args[k];
            } else {
                error = "bake-navmesh takes --check and at most one folder";
                return std::nullopt;
            }
        }
        return o;
    }
    // Returns the argument after the current one and moves i onto it, so that the loop's own
    // increment steps past it: for "--scene 2" at i = 0, i becomes 1 here and 2 in the loop. The
    // pointer refers into args and is not a copy. On null, error is already set and the caller has
    // only to return.
    auto value = [&](const std::string& flag) -> const std::string* {
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return nullptr;
        }
        // Catches a forgotten value: "--script --log" would otherwise look for a script file named
        // "--log".
        if (LooksLikeFlag(args[i + 1])) {
            error = flag + " needs a value, got the option '" + args[i + 1] + "'";
            return nullptr;
        }
        return &args[++i];
    };
    bool atFrameGiven = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string* v = nullptr;
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad argument next to --help still ends in an error.
            o.command = Options::Command::Help;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--log") {
            o.log = true;
        } else if (a == "--content" || a == "--prefs" || a == "--script" || a == "--screenshot") {
            if (!(v = value(a))) return std::nullopt;
            // An empty path would fall back to a default (the player's own data, for --prefs).
            if (v->empty()) {
                error = a + " needs a path, got an empty one";
                return std::nullopt;
            }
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
            // The scene is stored in an int and needs the smaller limit. The two frame numbers are
            // long long, so for them the upper test below never fires and an overflow is caught by
            // ParseWhole.
            long long most = a == "--scene" ? INT_MAX : LLONG_MAX;
            // ParseWhole has to come first: n holds no value until it succeeds.
            if (!ParseWhole(*v, n) || n < 0 || n > most) {
                error = a + " needs a whole number from 0 to " + std::to_string(most) + ", got '" + *v + "'";
                return std::nullopt;
            }
            if (a == "--scene")
                o.scene = static_cast<int>(n);
            else if (a == "--frames")
                o.frames = n;
            else {
                o.screenshotFrame = n;
                atFrameGiven = true;
            }
        } else if (a == "--seed") {
            if (!(v = value(a))) return std::nullopt;
            long long n;
            // Read as long long and then compared, so that -1 and 4294967296 are refused instead
            // of wrapping into a valid seed.
            if (!ParseWhole(*v, n) || n < 0 || n > UINT32_MAX) {
                error = a + " needs a whole number from 0 to " + std::to_string(UINT32_MAX) + ", got '" + *v +
                        "'";
                return std::nullopt;
            }
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--seconds") {
            if (!(v = value(a))) return std::nullopt;
            double d;
            // Zero is allowed: the run then ends after its first frame.
            if (!ParseNumber(*v, d) || d < 0) {
                error = a + " needs a finite number of 0 or more, got '" + *v + "'";
                return std::nullopt;
            }
            o.seconds = d;
        } else if (a == "--dt") {
            if (!(v = value(a))) return std::nullopt;
            double d;
            // Unlike --seconds, zero is refused here, as frames of no length would bring a
            // --seconds limit no nearer.
            if (!ParseNumber(*v, d) || d <= 0 || d > kMaxDt) {
                error = a + " needs a positive number of seconds up to 1, got '" + *v + "'";
                return std::nullopt;
            }
            o.dt = d;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Tested after the loop so that the two flags may come in either order.
    if (atFrameGiven && o.screenshotFile.empty()) {
        error = "--at-frame chooses the frame of --screenshot, which is missing";
        return std::nullopt;
    }
    return o;
}

} // namespace app
