/*
 * Checks which links the application agrees to open, which identifiers it accepts, and how a quit
 * request is raised and withdrawn. The opener, the identifier and the quit flag are static state
 * shared by all tests in the process, so each test that changes one puts it back before it ends.
 * Links are tested through a replaceable opener that records the URL instead of launching it,
 * except in the test of the default opener.
 */
#include "engine/platform/Application.h"

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::Application;
using namespace std::string_literals;

// Captures what would have been opened; restores the default opener afterwards.
class OpenedLinks {
public:
    // The installed opener captures this, so the object must stay where it is until its destructor
    // takes the opener out again.
    OpenedLinks() {
        previous_ = Application::SetURLOpener([this](const std::string& url) {
            urls.push_back(url);
            return true;
        });
    }
    ~OpenedLinks() { Application::SetURLOpener(std::move(previous_)); }
    std::vector<std::string> urls;

private:
    Application::URLOpener previous_;
};

struct LinkCase {
    std::string url;
    bool opens;
};

const LinkCase LinkCases[] = {
    {"https://example.com/privacy-policy", true},
    {"http://example.com", true},
    {"HTTPS://Example.com/Path?q=1", true},
    {"market://details?id=com.cashconvoy.game", true},
    {"itms-apps://itunes.apple.com/app/id123456", true},
    {"", false},
    {"javascript:alert(1)", false},
    {"file:///etc/passwd", false},
    {"ftp://example.com/file", false},
    {"intent://scan#Intent;end", false},
    {"mailto:someone@example.com", false},
    {"market:details?id=x", false},
    {"https://", false},
    {"https:example.com", false},
    {"httpsx://example.com", false},
    {" https://example.com", false},
    {"https://example.com/a b", false},
    {"https://example.com/\n--log", false},
    {"https://example.com/\0x"s, false},
};

TEST(Application, OnlyWebAndStoreLinksOpen) {
    for (const auto& c : LinkCases) {
        SCOPED_TRACE(c.url);
        // A new recorder and a new log for each case, so that nothing carries over from the one
        // before.
        OpenedLinks opened;
        engine::LogCapture log;
        EXPECT_EQ(Application::IsAllowedURL(c.url), c.opens);
        EXPECT_EQ(Application::OpenURL(c.url), c.opens);
        if (c.opens) {
            EXPECT_EQ(opened.urls, std::vector<std::string>{c.url});
            EXPECT_EQ(log.Text(), "");
        } else {
            EXPECT_TRUE(opened.urls.empty());
            EXPECT_TRUE(log.Contains("refused")) << log.Text();
            // The first newline must be the last character of the log. The case with a newline in
            // its URL would break this if the text were logged as it stands.
            EXPECT_EQ(log.Text().find('\n'), log.Text().size() - 1) << "one log line";
        }
    }
}

// A link that passes the check can still fail to open, and the caller has to learn of it.
TEST(Application, TheOpenersAnswerIsReturned) {
    auto previous = Application::SetURLOpener([](const std::string&) { return false; });
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
    Application::SetURLOpener(std::move(previous));
}

// Uses the opener that is in place by default. The refused link must leave no line, so the
// listener sees exactly one.
TEST(Application, WithoutADisplayLinksGoToTheEventLog) {
    std::vector<std::string> lines;
    int id = engine::EventLog::AddListener([&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_TRUE(Application::OpenURL("https://example.com/more-apps"));
    EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
    engine::EventLog::RemoveListener(id);
    EXPECT_EQ(lines, std::vector<std::string>{"open url https://example.com/more-apps"});
}

struct IdentifierCase {
    std::string text;
    bool safe;
};

// Letters, digits, '.', '_' and '-' are accepted, up to 255 characters. "." and ".." are refused
// although they use only those characters.
const IdentifierCase IdentifierCases[] = {
    {"com.cashconvoy.game", true},
    {"Cash_Convoy-2.0", true},
    {"a", true},
    {std::string(255, 'x'), true},
    {std::string(256, 'x'), false},
    {"", false},
    {".", false},
    {"..", false},
    {"../etc", false},
    {"com/cashconvoy", false},
    {"com\\cashconvoy", false},
    {"com cashconvoy", false},
    {"com.game?x=1&y=2", false},
    {"com.game%2F", false},
    {"caf\xc3\xa9", false},
    {"com.game\0evil"s, false},
    {"com.game\n", false},
};

TEST(Application, IdentifiersAreRestrictedToSafeCharacters) {
    EXPECT_EQ(Application::Identifier(), "com.cashconvoy.game");
    for (const auto& c : IdentifierCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Application::IsSafeIdentifier(c.text), c.safe);
        engine::LogCapture log;
        EXPECT_EQ(Application::SetIdentifier(c.text), c.safe);
        // A refused identifier leaves the earlier one in place. That is the fixed name here
        // because the loop sets it again after each case.
        EXPECT_EQ(Application::Identifier(), c.safe ? c.text : "com.cashconvoy.game");
        EXPECT_EQ(log.ErrorCount(), c.safe ? 0 : 1);
        Application::SetIdentifier("com.cashconvoy.game");
    }
}

// Quit only raises a flag, so the process carries on to the next line. Cancelling also leaves the
// flag down for whichever test runs next.
TEST(Application, QuitIsARequestTheHostReads) {
    EXPECT_FALSE(Application::QuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::QuitRequested());
    Application::CancelQuit();
    EXPECT_FALSE(Application::QuitRequested());
}

} // namespace
