// The front door end to end, headless through the harness with scripted presses of the
// real buttons: on a fresh data folder the ranking lists the built-in board with flags; a
// game earns money; back at the menu the shop sells a hand with it; the next game (child
// mode) plays with that hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <string>

#include <nlohmann/json.hpp>

#include "harness_run.h"
#include "services/leaderboard/seed.h"

namespace qh::test {
namespace {

namespace fs = std::filesystem;

class StartEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(QuickhandsBinary())) << QuickhandsBinary();
    std::string tmpl = (fs::temp_directory_path() / "qh-start-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The dump's objects (kept here, so a loop over them outlives no temporary).
  const nlohmann::json& Load(const fs::path& p) {
    dumps_.push_back(nlohmann::json::parse(ReadFile(p)));
    return dumps_.back();
  }
  static const nlohmann::json* Component(const nlohmann::json& object, const char* type) {
    for (const auto& c : object["components"])
      if (c["type"] == type) return &c;
    return nullptr;
  }
  fs::path dir_;
  std::list<nlohmann::json> dumps_;
};

TEST_F(StartEndToEnd, TheBoardIsListedAGameEarnsMoneyTheShopSellsAHandAndTheNextGamePlaysWithIt) {
  // The first hand costs 500; the player starts ten coins short, so the purchase takes the
  // money this game earns.
  const fs::path input = dir_ / "front-door.txt";
  std::ofstream(input) << "0.3 press RankingBtn\n"
                          "2.6 press RankingCloseBtn\n"
                          "2.8 press PlayBtn\n"
                          "3.5 touch-down 270 700\n"  // hold until the knife finds the hand
                          "15.0 touch-up\n"
                          // this week's board is empty: the game would place there
                          "15.2 press RegSkipBtn\n"
                          "15.5 press NotLBBackMainBtn\n"
                          "16.5 press ShopBtn\n"
                          "17.0 press Hand02\n"
                          "17.5 press ConfirmBuyBtn\n"
                          "18.0 press ShopCloseBtn\n"
                          "18.5 press ChildModeBtn\n";
  const fs::path log = dir_ / "run.log", ranking = dir_ / "ranking.json", menu = dir_ / "menu.json",
                 shop = dir_ / "shop.json", child = dir_ / "child.json";
  ASSERT_EQ(RunHarness({"--headless", "--seed", "1", "--input", input.string(), "--seconds", "20", "--data-dir",
                        (dir_ / "data").string(), "--log", log.string(), "--pref-int", "UserTotalMoney=490",
                        "--dump", "2.5:" + ranking.string(), "--dump", "16.0:" + menu.string(), "--dump",
                        "17.8:" + shop.string(), "--dump", "19.5:" + child.string()}),
            0);
  const std::string text = ReadFile(log);
  ASSERT_FALSE(HasLine(text, "Connection timed out! Try Reconnecting...")) << text;

  // The ranking: the built-in board's made-up players, each with a flag.
  int rows = 0, flags = 0;
  for (const auto& o : Load(ranking).at("objects")) {
    if (!o["active"] || o["name"] != "CountryImg") continue;
    ++rows;
    const nlohmann::json* image = Component(o, "UIImage");
    if (image && (*image)["sprite"].is_string() &&
        (*image)["sprite"].get<std::string>().rfind("CountryImg/", 0) == 0)
      ++flags;
  }
  EXPECT_EQ(rows, lb::kDemoPlayerCount) << text;
  EXPECT_EQ(flags, rows);

  // Back at the menu after the game: more money than before.
  ASSERT_TRUE(HasLine(text, "手被切到了！")) << text;
  int money = -1;
  for (const auto& o : Load(menu).at("objects"))
    if (o["name"] == "UserTotalMoneyText") money = std::stoi((*Component(o, "Text"))["text"].get<std::string>());
  ASSERT_GT(money, 490) << "the game earned money";

  // The purchase: 500 paid, the hand chosen.
  EXPECT_TRUE(HasLine(text, "购买成功：Hand02，handPrefab: Hand02")) << text;
  std::string left;
  for (const auto& o : Load(shop).at("objects"))
    if (o["name"] == "UserTotalMoneyText") left = (*Component(o, "Text"))["text"];
  EXPECT_EQ(left, std::to_string(money - 500));

  // Child mode plays with it.
  std::string hand;
  for (const auto& o : Load(child).at("objects"))
    if (o["active"] && o["tag"] == "Hands") hand = o["name"];
  EXPECT_EQ(hand, "Hand02");
}

}  // namespace
}  // namespace qh::test
