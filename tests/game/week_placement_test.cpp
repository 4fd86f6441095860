// A game the all-time board does not take goes onto this week's board, against the real
// leaderboard service: when it does, what the player sees, what reaches the service and
// what the profile keeps; and the place this week on the result board.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/event_system.h"
#include "play_fixture.h"
#include "profile/user_registration.h"

namespace qh::test {
namespace {

struct WeekCase {
  const char* name;
  int allTime;  // players of weeks ago, 5000 down by 100 (so entry 29 holds 2100)
  int week;     // players of this week, 900 down by 10 (so entry 29 holds 610)
  bool known;   // the player has been placed before (Me, 4000, country 7, weeks ago)
  bool network;
  int score;
  std::optional<const char*> weekRank;  // on the not-placed board; nullopt: nothing new
};
void PrintTo(const WeekCase& c, std::ostream* os) { *os << c.name; }

class WeekPlacement : public PlayTest, public ::testing::WithParamInterface<WeekCase> {};

TEST_P(WeekPlacement, AKnownPlayerIsAddedSilentlyAndToldTheirPlaceThisWeek) {
  const WeekCase& c = GetParam();
  std::vector<Player> old = Ladder(c.allTime, 5000, 100);
  if (c.known) old.push_back({"Me", 4000 - 1, 7});  // an all-time best the game will not beat
  SeedEarlier(old);
  std::vector<Player> week;
  for (int i = 0; i < c.week; ++i) week.push_back({"W" + std::to_string(i + 1), 900 - 10 * i, 3});
  Seed(week);
  PlayerPrefs::SetString("LocalUserName", "Me");
  PlayerPrefs::SetInt("LocalUserScore", 3999);
  PlayerPrefs::SetInt("LocalUserCountryID", 7);
  GameManager& g = LoadPlay();
  ASSERT_TRUE(GameManager::_weekDatasList);
  Network::SetOverride(c.network);
  g.currentScore = c.score;
  g.Lose();
  Network::SetOverride(true);
  ASSERT_TRUE(RunUntilTrue([&] { return !TextOf(g.weekRankNotLB).empty(); }, 1.0) || !c.weekRank);

  EXPECT_TRUE(Active(g.SettleAccountsNotLBUI)) << "silently: the plain result board";
  EXPECT_FALSE(Active(g.UserRegistrationUI));
  EXPECT_EQ(TextOf(g.weekRankNotLB), c.weekRank.value_or(""));
  lb::BoardView thisWeek{lb::Span::Week, std::nullopt};
  std::string why;
  const std::optional<std::string> place = service_->board().Rank(thisWeek, "Me", &why);
  EXPECT_EQ(place.has_value(), c.weekRank.has_value()) << "the add reached the week's board";
  // The profile and the all-time board keep the all-time best.
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), 3999);
  const lb::Entry* best = OnBoard("Me");
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->score, 3999);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeekPlacement,
    ::testing::Values(
        // 2100 is the all-time board's 30th best, 610 this week's.
        WeekCase{"AboveTheWeeks30th", 30, 30, true, true, 700, "#22 this week"},
        WeekCase{"EqualToTheWeeks30th", 30, 30, true, true, 610, std::nullopt},
        WeekCase{"AWeekOfFewerThan30", 30, 4, true, true, 120, "#5 this week"},
        WeekCase{"AnEmptyWeek", 30, 0, true, true, 120, "#1 this week"},
        WeekCase{"AZeroScore", 30, 0, true, true, 0, std::nullopt},
        WeekCase{"NoNetwork", 30, 0, true, false, 700, std::nullopt},
        WeekCase{"AnAllTimeBoardUnder30", 28, 0, true, true, 700, std::nullopt}),
    [](const ::testing::TestParamInfo<WeekCase>& info) { return std::string(info.param.name); });

TEST_F(PlayTest, ANewPlayerOnThisWeeksBoardRegistersAndSeesTheirPlaceThisWeek) {
  SeedEarlier(Ladder(30, 5000, 100));
  Seed({{"W1", 900, 3}, {"W2", 800, 3}});
  GameManager& g = LoadPlay();
  g.currentScore = 850;
  g.Lose();
  ASSERT_TRUE(Active(g.UserRegistrationUI)) << "offered the panel, as for the all-time board";
  Frame();  // the panel's first frame
  auto* reg = g.UserRegistrationUI->GetComponentInChildren<UserRegistration>();
  ASSERT_NE(reg, nullptr);
  std::string error;
  ASSERT_TRUE(PressWhenShown("Flag05", &error)) << error;
  Frame();
  reg->NameInputField->SetText("Newbie");
  reg->CommitCountryID();
  EXPECT_EQ(TextOf(g.CongratulationsText), "Your Current Ranking");
  ASSERT_TRUE(RunUntilTrue([&] { return !TextOf(g.currentRankingLB).empty(); }, 1.0));
  EXPECT_EQ(TextOf(g.currentRankingLB), "#2<size=40> this week</size>");
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), 850);
  const lb::Entry* entry = OnBoard("Newbie");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->seconds, 4);  // Flag05 is country index 4
}

}  // namespace
}  // namespace qh::test
