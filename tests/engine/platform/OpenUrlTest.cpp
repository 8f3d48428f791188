/*
 * Checks which links Application::OpenURL accepts and who receives them. With no opener installed,
 * an accepted link goes to the test platform, which lists it in OpenedUrls; with one installed,
 * the callback gets it and the platform's list stays empty. A refused link returns false and
 * leaves a captured warning, so the tests read the return value, the list and the log together.
 * The opener and the captured log are static state, which is why the fixture resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Platform.h"
#include "tests/support/TestApp.h"

using Vanto::Application;
using Vanto::Debug;
using Vanto::LogLevel;

namespace {

class OpenUrl : public ::testing::Test {
protected:
  void SetUp() override {
    Application::SetUrlOpener({});
    // The member t is constructed before SetUp runs, so this also drops whatever starting the app
    // logged.
    Debug::ClearCaptured();
  }
  // An opener may hold references to a test's locals, as in the last test, so it must not outlive
  // the test body.
  void TearDown() override { Application::SetUrlOpener({}); }
  VantoTest::TestApp t;
};

TEST_F(OpenUrl, WebAndStoreLinksAreHandedToThePlatform) {
  const std::vector<std::string> links = {
      "https://example.com/game?ref=1#top",
      "http://example.com",
      "HTTPS://Example.com/Path",
      "market://details?id=com.kordo.lwgame",
      "itms-apps://apps.apple.com/app/id123456789",
  };
  for (const std::string& url : links) EXPECT_TRUE(Application::OpenURL(url)) << url;
  // Equal in order and spelling: the upper-case scheme is accepted, yet handed over as written.
  EXPECT_EQ(t.platform().OpenedUrls(), links);
  EXPECT_FALSE(Debug::Contains("OpenURL", LogLevel::Warning));
}

TEST_F(OpenUrl, OtherLinksAreRefusedWithAWarningThatSaysWhatIsOpened) {
  struct Case {
    std::string url, reason;
  };
  // The link with the NUL needs its explicit length: 20 characters up to the slash, the NUL and
  // the x make 22. Built from the pointer alone, the string would end at the NUL and be an
  // ordinary link.
  const std::vector<Case> cases = {
      {"", "empty"},
      {"file:///etc/passwd", "scheme \"file\""},
      {"javascript:alert(1)", "scheme \"javascript\""},
      {"intent://scan#Intent;scheme=zxing;end", "scheme \"intent\""},
      {"example.com/page", "no scheme"},
      {"://example.com", "no scheme"},
      {"https:example.com", "lacks \"//\""},
      {"https://", "no host"},
      {"https:///path", "no host"},
      {"https://example.com/a b", "space"},
      {"https://example.com/\n; rm -rf /", "control character"},
      {std::string("https://example.com/\0x", 22), "control character"},
      {"https://example.com/\x7f", "control character"},
      {"https:\\\\example.com", "backslash"},
      {"https://exämple.com", "outside ASCII"},
  };
  for (const Case& c : cases) {
    Debug::ClearCaptured();
    EXPECT_FALSE(Application::OpenURL(c.url)) << c.url;
    EXPECT_TRUE(Debug::Contains(c.reason, LogLevel::Warning)) << c.url;
    EXPECT_TRUE(Debug::Contains("Only http://, https://, market:// and itms-apps:// links", LogLevel::Warning)) << c.url;
  }
  EXPECT_TRUE(t.platform().OpenedUrls().empty());
  // What reaches the log cannot start a line of its own.
  for (const auto& e : Debug::Captured()) EXPECT_EQ(e.message.find('\n'), std::string::npos);
}

TEST_F(OpenUrl, AnInstalledOpenerServesCheckedLinksInsteadOfThePlatform) {
  std::vector<std::string> served;
  bool answer = true;
  Application::SetUrlOpener([&](const std::string& url) {
    served.push_back(url);
    return answer;
  });
  EXPECT_TRUE(Application::OpenURL("market://details?id=x"));
  answer = false;
  EXPECT_FALSE(Application::OpenURL("https://example.com"));
  EXPECT_FALSE(Application::OpenURL("file:///x"));
  EXPECT_EQ(served, (std::vector<std::string>{"market://details?id=x", "https://example.com"}));
  EXPECT_TRUE(t.platform().OpenedUrls().empty());

  Application::SetUrlOpener({});
  EXPECT_TRUE(Application::OpenURL("https://example.com"));
  EXPECT_EQ(t.platform().OpenedUrls(), std::vector<std::string>{"https://example.com"});
}

}  // namespace
