#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The engine's log. Every line goes to the current sink (stderr by default); tests swap the sink to
// look at what was reported.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    template <class... A>
    static void Info(const A&... parts) {
        Write(LogLevel::Info, Join(parts...));
    }
    template <class... A>
    static void Warning(const A&... parts) {
        Write(LogLevel::Warning, Join(parts...));
    }
    template <class... A>
    static void Error(const A&... parts) {
        Write(LogLevel::Error, Join(parts...));
    }

    static void Write(LogLevel level, std::string_view line);
    // Returns the previous sink so that a scope can restore it.
    static Sink SetSink(Sink sink);
    static void SetMinimumLevel(LogLevel level);

    template <class... A>
    static std::string Join(const A&... parts) {
        std::ostringstream out;
        (out << ... << parts);
        return out.str();
    }
};

// Collects log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& Text() const { return text_; }
    bool Contains(std::string_view part) const { return text_.find(part) != std::string::npos; }
    int ErrorCount() const { return errors_; }

private:
    Log::Sink previous_;
    std::string text_;
    int errors_ = 0;
};

} // namespace engine
