// Whole games through the harness, headless, with the game's own built-in leaderboard:
// a new player is cut with a score that beats the thirtieth entry, registers with a
// Chinese name and a flag, and the next fetch lists them; then, in later runs on the same
// data folder, the known player beats the record and is sent again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness_run.h"
#include "services/leaderboard/server.h"

namespace {

namespace fs = std::filesystem;
using qh::test::HasLine;
using qh::test::QuickhandsBinary;
using qh::test::ReadFile;
using qh::test::RunHarness;

struct Board {
  std::vector<qh::lb::Entry> entries;
  const qh::lb::Entry* Find(const std::string& name) const {
    for (const auto& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
};

class HarnessGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(QuickhandsBinary())) << QuickhandsBinary();
    std::string tmpl = (fs::temp_directory_path() / "qh-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    data_ = dir_ / "data";
    // The built-in board's folder, filled beforehand with 30 modest players (the built-in
    // service adds its made-up players only to an empty board): the thirtieth holds 30.
    WithBoard([](qh::lb::Service& s) {
      std::string error;
      for (int i = 0; i < 30; ++i) s.board().Add(qh::lb::Entry{"Low" + std::to_string(i + 1), 320 - 10 * i, i, "", 1000 + i}, &error);
    });
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Opens the built-in board's folder with the service library while the game is not running.
  template <class F>
  void WithBoard(F&& f) {
    qh::lb::ServiceConfig config;
    config.data_dir = data_ / "leaderboard";
    fs::create_directories(config.data_dir);
    config.log = [](std::string_view) {};
    qh::lb::Service service(config);
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    f(service);
    service.Stop();
  }
  Board ReadBoard() {
    Board b;
    WithBoard([&](qh::lb::Service& s) {
      std::string error;
      s.board().List(&b.entries, &error);
    });
    return b;
  }
  fs::path Input(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p) << text;
    return p;
  }
  nlohmann::json GameManagerDump(const fs::path& dump) {
    nlohmann::json d = nlohmann::json::parse(ReadFile(dump));
    for (const auto& o : d["objects"])
      if (o["name"] == "GameManager")
        for (const auto& c : o["components"])
          if (c["type"] == "GameManager") return c;
    return {};
  }

  fs::path dir_, data_;
};

TEST_F(HarnessGame, ANewPlayerRegistersWithAChineseNameAndAFlagAndIsThenOnTheBoard) {
  // Hold at level 20 until the knife finds the hand; register on the panel that opens (no
  // video ready, so no revival is offered). A slip of the finger is erased with the
  // Backspace key, as in the window.
  const fs::path input = Input("register.txt",
                               "0.5 touch-down 270 700\n"
                               "9.0 touch-up\n"
                               "9.5 press Flag45\n"
                               "10.0 press NameInputField\n"
                               "10.2 type 汉字玩家Q\n"
                               "10.3 key backspace\n"
                               "10.5 press CommitCountryBtn\n");
  const fs::path log = dir_ / "run1.log", dump = dir_ / "run1.json";
  ASSERT_EQ(RunHarness({"--headless", "--scene", "02_AdultMode", "--start-level", "20", "--ads", "none", "--input", input.string(),
                        "--seconds", "14", "--data-dir", data_.string(), "--log", log.string(), "--dump",
                        "13.5:" + dump.string()}),
            0);
  const std::string text = ReadFile(log);
  ASSERT_TRUE(HasLine(text, "手被切到了！"));
  ASSERT_TRUE(HasLine(text, "Count>29 UserRegistration")) << text;
  EXPECT_TRUE(HasLine(text, "countryID: 44"));
  EXPECT_TRUE(HasLine(text, "提交成功 "));
  EXPECT_TRUE(HasLine(text, "Leaderboard add: OK"));

  const nlohmann::json gm = GameManagerDump(dump);
  const int score = gm["currentScore"].get<int>();
  EXPECT_GT(score, 30);
  // The game's own later fetch lists the new player.
  const std::string mine = "汉字玩家:" + std::to_string(score);
  bool listed = false;
  for (const auto& e : gm["snapshotEntries"]) listed |= e.get<std::string>() == mine;
  EXPECT_TRUE(listed) << gm["snapshotEntries"].dump();
  EXPECT_EQ(gm["snapshot"].get<int>(), 31);

  const Board board = ReadBoard();
  const qh::lb::Entry* e = board.Find("汉字玩家");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->score, score);
  EXPECT_EQ(e->seconds, 44);

  // Later games of the known player: play on (a different deal each run) until one beats
  // the record; that one is sent again.
  int beaten = 0;
  int runs = 0;
  for (int seed = 2; seed < 14 && !beaten; ++seed, ++runs) {
    const fs::path again = Input("again.txt", "0.5 touch-down 270 700\n");
    const fs::path log2 = dir_ / ("run" + std::to_string(seed) + ".log");
    const fs::path dump2 = dir_ / ("run" + std::to_string(seed) + ".json");
    ASSERT_EQ(RunHarness({"--headless", "--scene", "02_AdultMode", "--start-level", "20", "--ads", "none", "--seed",
                          std::to_string(seed), "--input", again.string(), "--seconds", "12", "--data-dir",
                          data_.string(), "--log", log2.string(), "--dump", "11.5:" + dump2.string()}),
              0);
    const std::string t2 = ReadFile(log2);
    ASSERT_TRUE(HasLine(t2, "手被切到了！"));
    EXPECT_FALSE(HasLine(t2, "Count>29 UserRegistration")) << "a known player never registers again";
    // Not even the thirtieth this time (this week's board may take it).
    if (HasLine(t2, "成绩未进入排行榜！加油哦！") || HasLine(t2, "成绩进入本周排行榜！")) continue;
    ASSERT_TRUE(HasLine(t2, "网络上已经存在你的最佳数据")) << "the known player's own entry is found\n" << t2;
    if (HasLine(t2, "成绩进入排行榜！正在提交用户信息")) {
      beaten = GameManagerDump(dump2)["currentScore"].get<int>();
      EXPECT_GT(beaten, score);
      EXPECT_TRUE(HasLine(t2, "Leaderboard add: OK"));
    } else {
      EXPECT_TRUE(HasLine(t2, "你已经有更优秀的成绩在排行榜上了！"));
    }
  }
  ASSERT_GT(beaten, 0) << "no game in " << runs << " beat " << score;
  const Board after = ReadBoard();
  ASSERT_NE(after.Find("汉字玩家"), nullptr);
  EXPECT_EQ(after.Find("汉字玩家")->score, beaten);
  EXPECT_EQ(after.Find("汉字玩家")->seconds, 44);
  EXPECT_EQ(after.entries.size(), 31u);
}

}  // namespace
