// The deployment files beside the service: the systemd unit passes systemd's own check
// (where systemd-analyze exists), and the example settings file loads.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "lb_support.h"
#include "services/leaderboard/config.h"

namespace qh::lb::test {
namespace {

const std::filesystem::path kDeploy = std::filesystem::path(QH_TEST_SOURCE_DIR) / "services/leaderboard/deploy";

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LeaderboardDeploy, SystemdUnitPassesSystemdAnalyzeVerify) {
  if (std::system("command -v systemd-analyze >/dev/null 2>&1") != 0) GTEST_SKIP() << "no systemd-analyze here";
  TempDir dir;
  // The unit as shipped, with the binary where this build put it.
  const std::string unit = std::regex_replace(ReadFile(kDeploy / "quickhands-leaderboard.service"),
                                              std::regex("/usr/local/bin/quickhands-leaderboard"), QH_LEADERBOARD_BIN);
  const auto file = dir.path() / "quickhands-leaderboard.service";
  std::ofstream(file) << unit;
  const std::string command = "systemd-analyze verify " + file.string() + " 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) output += buf;
  const int status = pclose(p);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "");  // warnings too, such as an unknown key
}

TEST(LeaderboardDeploy, ExampleSettingsFileLoads) {
  TempDir dir;
  ServiceConfig config;
  config.data_dir = dir.path();
  config.settings_file = kDeploy / "leaderboard-service.example.json";
  std::string error;
  ASSERT_TRUE(LoadServiceConfig(&config, &error, [](const char*) { return std::optional<std::string>(); })) << error;
  EXPECT_EQ(config.port, 8080);
  EXPECT_EQ(config.capacity, 1000);
  EXPECT_NE(config.private_code, kDefaultPrivateCode);
}

}  // namespace
}  // namespace qh::lb::test
