// Where the service's settings come from: the config file in the data folder, then the
// environment, which wins.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "lb_support.h"
#include "services/leaderboard/config.h"

namespace qh::lb::test {
namespace {

// Each test gets its own fixture object, so it starts with an empty folder, a default config and
// no variables. The map env_ takes the place of the process environment, which keeps variables set
// in the developer's shell from changing a result.
class ServiceSettings : public ::testing::Test {
 protected:
  void WriteFile(const std::string& text) { std::ofstream(dir_.path() / kConfigFileName) << text; }
  bool Load(std::string* error) {
    // Set again on each call, because tests replace config_ between loads and would lose the
    // folder with it.
    config_.data_dir = dir_.path();
    auto env = [this](const char* name) -> std::optional<std::string> {
      auto it = env_.find(name);
      // A name missing from env_ comes back as nullopt, which keeps "not set" distinct from a
      // variable set to an empty string.
      if (it == env_.end()) return std::nullopt;
      return it->second;
    };
    return LoadServiceConfig(&config_, error, env);
  }

  TempDir dir_;
  ServiceConfig config_;
  std::map<std::string, std::string> env_;
};

// No file is written here, so this also pins that a missing settings file is not an error.
TEST_F(ServiceSettings, WithoutFileOrEnvironmentTheDefaultsStay) {
  std::string error;
  ASSERT_TRUE(Load(&error)) << error;
  EXPECT_EQ(config_.private_code, kDefaultPrivateCode);
  EXPECT_EQ(config_.public_code, kDefaultPublicCode);
  EXPECT_EQ(config_.port, 0);
  EXPECT_EQ(config_.capacity, 1000);
}

TEST_F(ServiceSettings, FileGivesCodesPortAndLimitsAndEnvironmentWinsPerCode) {
  // The "note" key belongs to no setting; the load must still succeed with it there.
  WriteFile(R"({"privateCode":"file_private","publicCode":"abc123","port":9090,"capacity":50,"maxScore":700,
               "addRate":0.5,"trustedProxies":["10.0.0.0/8","::1"],"names":"any","note":"ignored"})");
  std::string error;
  ASSERT_TRUE(Load(&error)) << error;
  EXPECT_EQ(config_.private_code, "file_private");
  EXPECT_EQ(config_.public_code, "abc123");
  EXPECT_EQ(config_.port, 9090);
  EXPECT_EQ(config_.capacity, 50);
  EXPECT_EQ(config_.add_rules.max_score, 700);
  EXPECT_EQ(config_.add_rate, 0.5);
  EXPECT_EQ(config_.trusted_proxies, (std::vector<std::string>{"10.0.0.0/8", "::1"}));
  EXPECT_EQ(config_.add_rules.names, NameRule::Any);

  // The file from the first load is still in the folder, so this load sees both sources. Resetting
  // config_ makes sure "file_private" is read again and not left over, while only the public code
  // gives way to the environment.
  env_[kPublicCodeEnv] = "envpublic";
  ServiceConfig fresh;
  config_ = fresh;
  ASSERT_TRUE(Load(&error)) << error;
  EXPECT_EQ(config_.private_code, "file_private");
  EXPECT_EQ(config_.public_code, "envpublic");
}

// Each row must fail with a message that contains its fragment, so the wording around it may
// change. 70000 is an integer but lies above the highest port, 65535, and /33 is longer than the
// 32 bits of an IPv4 address. Rows with "{}" have a valid file, so the refusal has to come from
// the environment.
TEST_F(ServiceSettings, BadFilesAndCodesAreRefusedWithTheReason) {
  struct Case {
    std::string file;
    std::map<std::string, std::string> env;
    std::string says;
  } cases[] = {
      {"{ nope", {}, "not a JSON object"},
      {"[1,2]", {}, "not a JSON object"},
      {R"({"port":"80"})", {}, "\"port\" must be an integer"},
      {R"({"port":70000})", {}, "\"port\" must be an integer"},
      {R"({"capacity":-1})", {}, "\"capacity\" must be an integer"},
      {R"({"capacity":2.5})", {}, "\"capacity\" must be an integer"},
      {R"({"privateCode":5})", {}, "\"privateCode\" must be a string"},
      {R"({"maxScore":-5})", {}, "\"maxScore\" must be an integer"},
      {R"({"addRate":-1})", {}, "\"addRate\" must be a number"},
      {R"({"addRate":"2"})", {}, "\"addRate\" must be a number"},
      {R"({"trustedProxies":"10.0.0.0/8"})", {}, "\"trustedProxies\" must be a list of strings"},
      {R"({"trustedProxies":["10.0.0.0/33"]})", {}, "\"10.0.0.0/33\" is not an address block"},
      {R"({"trustedProxies":["nginx"]})", {}, "\"nginx\" is not an address block"},
      {R"({"names":"ascii"})", {}, "\"names\" must be \"game\" or \"any\""},
      {R"({"privateCode":""})", {}, "private code is empty"},
      {"{}", {{kPrivateCodeEnv, "a b"}}, "private code may hold only"},
      {"{}", {{kPublicCodeEnv, "x/../y"}}, "public code may hold only"},
      {R"({"privateCode":"same","publicCode":"same"})", {}, "must differ"},
  };
  for (const auto& c : cases) {
    // Opening the stream truncates the file, so nothing of the previous row's text remains. The
    // variables and config_ are replaced as well, which keeps the rows independent of their order.
    WriteFile(c.file);
    env_ = c.env;
    config_ = ServiceConfig{};
    std::string error;
    EXPECT_FALSE(Load(&error)) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.file << " -> " << error;
  }
}

}  // namespace
}  // namespace qh::lb::test
