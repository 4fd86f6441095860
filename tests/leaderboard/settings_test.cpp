// Where the client's address and codes come from: --leaderboard, the environment, the
// settings file in the player's folder, the defaults; in that order.
#include <cstdlib>
#include <fstream>
#include <optional>

#include "lb_fixture.h"

namespace lbtest {
namespace {

const std::string kPrivate = LeaderBoardManager::kDefaultPrivateCode;
const std::string kPublic = LeaderBoardManager::kDefaultPublicCode;

// Both variables are cleared before and after each test, because the environment belongs to the
// whole process: a value set outside would override the file a test writes, and one left behind
// would reach the next test. The base fixture is set up first and torn down last.
class LeaderboardSettings : public LeaderboardTest {
 protected:
  void SetUp() override {
    LeaderboardTest::SetUp();
    ClearEnv();
  }
  void TearDown() override {
    ClearEnv();
    LeaderboardTest::TearDown();
  }
  static void ClearEnv() {
    unsetenv(LeaderBoardManager::kPrivateCodeEnv);
    unsetenv(LeaderBoardManager::kPublicCodeEnv);
  }
  void WriteFile(const std::string& text) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadSettings reads it. Opening it this way also discards the text of the
    // previous case.
    std::ofstream(LeaderBoardManager::SettingsFilePath(), std::ios::binary) << text;
  }
};

TEST_F(LeaderboardSettings, FlagBeatsEnvironmentBeatsFileBeatsDefaults) {
  struct Case {
    const char* name;
    // An empty optional leaves that source untouched, while "" sets it to an empty value. The last
    // case needs the difference.
    std::optional<std::string> flag, envPrivate, envPublic, file;
    std::string url, privateCode, publicCode;
  };
  const std::string file =
      R"({"url":"http://file.example/lb/","privateCode":"FilePrivate_0123456789","publicCode":"f11ef11ef11ef11ef11ef11e"})";
  // The address and the two codes are resolved separately. In "one code from each" the private
  // code comes from the environment, while the public code and the address still come from the
  // file.
  const std::vector<Case> cases = {
      {"nothing set", {}, {}, {}, {}, "", kPrivate, kPublic},
      {"file only", {}, {}, {}, file, "http://file.example/lb/", "FilePrivate_0123456789", "f11ef11ef11ef11ef11ef11e"},
      {"environment over file", {}, "EnvPrivate_abc", "e0e0e0e0e0e0e0e0e0e0e0e0", file, "http://file.example/lb/",
       "EnvPrivate_abc", "e0e0e0e0e0e0e0e0e0e0e0e0"},
      {"one code from each", {}, "EnvPrivate_abc", {}, file, "http://file.example/lb/", "EnvPrivate_abc",
       "f11ef11ef11ef11ef11ef11e"},
      {"flag over file", "http://flag.example:9/lb/", {}, {}, file, "http://flag.example:9/lb/",
       "FilePrivate_0123456789", "f11ef11ef11ef11ef11ef11e"},
      {"flag and environment", "http://flag.example:9/lb/", "EnvPrivate_abc", "e0e0e0e0e0e0e0e0e0e0e0e0", {},
       "http://flag.example:9/lb/", "EnvPrivate_abc", "e0e0e0e0e0e0e0e0e0e0e0e0"},
      {"flag without the final slash", "http://flag.example:9/lb", {}, {}, {}, "http://flag.example:9/lb/", kPrivate,
       kPublic},
      {"partial file", {}, {}, {}, R"({"publicCode":"0000aaaa0000aaaa0000aaaa","theme":"dark"})", "", kPrivate,
       "0000aaaa0000aaaa0000aaaa"},
      {"empty values count as unset", "", "", "", R"({"url":""})", "", kPrivate, kPublic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each source is reset first, since cases set only what they name. If the file from "flag over
    // file" survived, "flag without the final slash" would get its codes instead of the defaults.
    qh::Application::ClearArguments();
    ClearEnv();
    fs::remove(LeaderBoardManager::SettingsFilePath());
    if (c.flag) qh::Application::SetArgument("leaderboard", *c.flag);
    if (c.envPrivate) setenv(LeaderBoardManager::kPrivateCodeEnv, c.envPrivate->c_str(), 1);
    if (c.envPublic) setenv(LeaderBoardManager::kPublicCodeEnv, c.envPublic->c_str(), 1);
    if (c.file) WriteFile(*c.file);
    // A value no case expects shows that LoadSettings writes the address even when no source gives
    // one.
    LeaderBoardManager::url = "stale";
    LeaderBoardManager::LoadSettings();
    EXPECT_EQ(LeaderBoardManager::url, c.url);
    EXPECT_EQ(LeaderBoardManager::prvateCode, c.privateCode);
    EXPECT_EQ(LeaderBoardManager::publicCode, c.publicCode);
  }
  // Checked once for the whole loop, so an unknown key such as "theme" and empty values must also
  // pass without a message.
  EXPECT_EQ(Log(), "");
}

TEST_F(LeaderboardSettings, BadSourcesAreLoggedAndSkippedWithoutShowingCodes) {
  struct Case {
    const char* name;
    std::string file;
    std::optional<std::string> envPrivate;
    std::string privateCode, publicCode;
    std::string logged;
  };
  // Codes that must not leak contain "Secret", so one search finds them. In the last case the
  // file's code is valid and in use, and still must not be logged.
  const std::vector<Case> cases = {
      {"broken JSON next to a code", R"({"privateCode":"SecretFromFile_42" "publicCode":)", {}, kPrivate, kPublic,
       "not a JSON object"},
      {"an array", R"(["SecretFromFile_42"])", {}, kPrivate, kPublic, "not a JSON object"},
      {"a number for a code", R"({"privateCode":12345,"publicCode":"abcabcabcabcabcabcabcabc"})", {}, kPrivate,
       "abcabcabcabcabcabcabcabc", "\"privateCode\""},
      {"a code that would break the address", R"({"privateCode":"Secret/FromFile"})", {}, kPrivate, kPublic,
       "private code from leaderboard.json"},
      {"a bad environment code falls back to the file", R"({"privateCode":"SecretFromFile_42"})",
       "Secret From Env", "SecretFromFile_42", kPublic, "private code from QUICKHANDS_LB_PRIVATE_CODE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEnv();
    // The first two cases expect the same message, so an old line would let the second pass by
    // itself.
    log_.clear();
    WriteFile(c.file);
    if (c.envPrivate) setenv(LeaderBoardManager::kPrivateCodeEnv, c.envPrivate->c_str(), 1);
    LeaderBoardManager::LoadSettings();
    EXPECT_EQ(LeaderBoardManager::prvateCode, c.privateCode);
    EXPECT_EQ(LeaderBoardManager::publicCode, c.publicCode);
    EXPECT_TRUE(Logged(c.logged)) << Log();
    EXPECT_EQ(Log().find("Secret"), std::string::npos) << Log();
  }
}

}  // namespace
}  // namespace lbtest
