/*
 * Routes each log line either to an installed sink or, failing that, to standard error with a
 * level prefix. One mutex guards the sink and the minimum level. LogCapture installs a sink that
 * gathers text and counts errors, then puts the previous sink back when it is destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info: ";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}

} // namespace

void Log::Write(LogLevel level, std::string_view line) {
    // The lock is held while the sink runs and is not recursive, so a sink must not log or change
    // the sink itself.
    std::lock_guard lock(LogMutex());
    // A sink receives every level; the minimum applies only to standard error.
    if (CurrentSink()) {
        CurrentSink()(level, line);
        return;
    }
    if (level < MinimumLevel()) return;
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
}

// Returns the replaced sink so the caller can restore it; an empty one brings back standard error.
Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    MinimumLevel() = level;
}

// The sink keeps a pointer to this object, so the capture must stay in place while installed.
// Nested captures must end in reverse order.
LogCapture::LogCapture() {
    previous_ = Log::SetSink([this](LogLevel level, std::string_view line) {
        text_ += Prefix(level);
        text_ += line;
        text_ += '\n';
        if (level == LogLevel::Error) ++errors_;
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

} // namespace engine
