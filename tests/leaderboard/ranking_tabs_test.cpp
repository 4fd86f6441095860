// The ranking panel's tabs and the player's pinned place, in the real start scene against
// the real leaderboard service on 127.0.0.1: each tab's board, the place on it, and the
// tap that brings the player's row into view.
#include <gtest/gtest.h>

#include "menu/start_fixture.h"
#include "profile/prefs_keys.h"

namespace qh::test {
namespace {

// Shared steps for the panel tests. Each test seeds the service and, where it needs one, writes
// the player's profile before Open(), so the first board that loads already meets both.
class RankingTabs : public StartTest {
 protected:
  // Writes the preferences directly, with no game played. The country is also the index of the
  // flag expected from countrySpirteArr.
  void SetProfile(const char* name, int score, int country) {
    PlayerPrefs::SetString(PrefsKeys::LocalUserName, name);
    PlayerPrefs::SetInt(PrefsKeys::LocalUserScore, score);
    PlayerPrefs::SetInt(PrefsKeys::LocalUserCountryID, country);
  }
  // Loads the start scene anew on each call, so a test that opens the panel in a loop takes the
  // view from the latest call.
  LeaderBoardView& Open() {
    LoadStart();
    return OpenRanking();
  }
  // Waits for the end of loading as well as for loaded(), and for the pinned text, which is
  // checked next. It gives up after 8.0 and returns false, so callers assert on it.
  bool UntilShown(LeaderBoardView& view) {
    return RunUntilTrue([&] { return view.loaded() && !view.loading() && !view.pinnedRankText->text.empty(); }, 8.0);
  }
  // The names come in row order. Null entries of rows() are skipped, so the result can be shorter
  // than rows().
  static std::vector<std::string> Names(LeaderBoardView& view) {
    std::vector<std::string> out;
    for (const auto& row : view.rows())
      if (row) out.push_back(row->GetComponent<ScoreCell2>()->nameText->text);
    return out;
  }
};

TEST_F(RankingTabs, EachTabShowsItsBoardAndThePlayersPlaceOnIt) {
  // All time: Old leads; this week: Ann, Me and Bob played; country 7: Me and Cid.
  SeedEarlier({{"Old", 9000, 3}, {"Cid", 700, 7}});
  // All time the scores run 9000, 800, 700, 600, 500, so Me with 600 is fourth. Old and Cid,
  // seeded as earlier, drop out of this week, which leaves only Ann's 800 above. In country 7 only
  // Cid's 700 is above.
  Seed({{"Ann", 800, 3}, {"Me", 600, 7}, {"Bob", 500, 12}});
  SetProfile("Me", 600, 7);
  LeaderBoardView& view = Open();

  // The steps run in order on one open panel, so the last one also checks the way back to the
  // first board.
  struct Step {
    const char* tab;  // pressed first; null: the panel as it opens
    LeaderBoardView::Tab shown;
    std::vector<std::string> names;
    const char* pinned;
  } steps[] = {
      {nullptr, LeaderBoardView::Tab::AllTime, {"Old", "Ann", "Cid", "Me", "Bob"}, "You: #4"},
      {"ThisWeekTab", LeaderBoardView::Tab::ThisWeek, {"Ann", "Me", "Bob"}, "You: #2"},
      {"OwnCountryTab", LeaderBoardView::Tab::OwnCountry, {"Cid", "Me"}, "You: #2"},
      {"AllTimeTab", LeaderBoardView::Tab::AllTime, {"Old", "Ann", "Cid", "Me", "Bob"}, "You: #4"},
  };
  for (const Step& s : steps) {
    if (s.tab) {
      Press(s.tab);
      // UntilShown waits for loading to end, so this first proves that the press began one and
      // that the wait does not pass on the previous tab's board.
      EXPECT_TRUE(view.loading()) << s.tab;  // the same loading as the first board's
    }
    ASSERT_TRUE(UntilShown(view)) << (s.tab ? s.tab : "open");
    EXPECT_EQ(view.tab(), s.shown);
    EXPECT_EQ(Names(view), s.names) << (s.tab ? s.tab : "open");
    EXPECT_EQ(view.pinnedRankText->text, s.pinned) << (s.tab ? s.tab : "open");
    EXPECT_EQ(view.pinnedScoreText->text, "600");
    EXPECT_EQ(view.pinnedFlag->sprite, menu().countrySpirteArr[7]);
    // tabImages is indexed by the value of Tab, so the images must stand in the order of the enum.
    // Just the shown tab has the on colour.
    for (std::size_t i = 0; i < view.tabImages.size(); ++i)
      EXPECT_EQ(view.tabImages[i]->color, i == static_cast<std::size_t>(s.shown) ? view.tabOnColor : view.tabOffColor);
  }
  EXPECT_EQ(view.ownCountryFlag->sprite, menu().countrySpirteArr[7]);

  // A pull refreshes the tab shown, not the first one.
  Press("ThisWeekTab");
  ASSERT_TRUE(UntilShown(view));
  // 900 lifts Me above Ann's 800, so both the order of the rows and the pinned place must change
  // after the pull.
  Seed({{"Me", 900, 7}});
  // The condition is never true, so this runs for the full 3.1.
  RunUntilTrue([] { return false; }, 3.1);  // past the refresh guard
  Drag({270.0f, 300.0f}, {270.0f, 420.0f});
  ASSERT_TRUE(view.loading());
  ASSERT_TRUE(UntilShown(view));
  EXPECT_EQ(Names(view), (std::vector<std::string>{"Me", "Ann", "Bob"}));
  EXPECT_EQ(view.pinnedRankText->text, "You: #1");
  EXPECT_EQ(view.pinnedScoreText->text, "900");
}

TEST_F(RankingTabs, APlayerOffTheBoardIsNotRankedYetAndHasNoCountryTab) {
  Seed({{"Old", 9000, 3}});
  // Both cases end with the same pinned text, but only the player with a stored profile has a
  // country tab.
  struct Case {
    const char* what;
    bool profile;
  } cases[] = {{"never placed", false}, {"placed, but not on this board", true}};
  for (const Case& c : cases) {
    // Clears the profile and whatever the case before stored.
    PlayerPrefs::DeleteAll();
    if (c.profile) SetProfile("Gone", 50, 7);
    LeaderBoardView& view = Open();
    ASSERT_TRUE(UntilShown(view)) << c.what;
    EXPECT_EQ(view.pinnedRankText->text, "Not ranked yet") << c.what;
    EXPECT_EQ(view.pinnedScoreText->text, "") << c.what;
    EXPECT_EQ(view.ownCountryTab->activeSelf(), c.profile) << c.what;
    // Compared exactly afterwards: with no row to go to, the tap must not move the list at all.
    const float before = view.LeaderBoardRect->verticalNormalizedPosition();
    Press("PinnedRow");  // nowhere to go
    EXPECT_EQ(view.LeaderBoardRect->verticalNormalizedPosition(), before) << c.what;
  }
}

TEST_F(RankingTabs, TappingThePinnedRowBringsThePlayersRowIntoView) {
  std::vector<Player> board;
  // Scores fall by 10 a row, from 4990 to 4600. Row 35 is Me with 5000 - 350 = 4650, the score
  // stored in the profile, and sits at index 34.
  for (int i = 1; i <= 40; ++i) board.push_back({i == 35 ? "Me" : "P" + std::to_string(i), 5000 - 10 * i, 7});
  Seed(board);
  SetProfile("Me", 5000 - 350, 7);
  LeaderBoardView& view = Open();
  ASSERT_TRUE(UntilShown(view));
  ASSERT_EQ(view.pinnedRankText->text, "You: #35");
  Frame();  // the rows laid out
  const UIRect viewport = view.LeaderBoardRect->viewport->CanvasRect();
  // The row's rectangle is read again on each call because scrolling moves it; the viewport's is
  // read once. The row must fit entirely between the viewport's two edges.
  auto inView = [&] {
    const UIRect row = CanvasRectOf(*view.rows()[34]);
    return row.y >= viewport.y && row.yMax() <= viewport.yMax();
  };
  // Without this the check after the tap would also pass on a list that showed the row from the
  // start.
  EXPECT_FALSE(inView());
  Press("PinnedRow");
  Frame();
  EXPECT_TRUE(inView());
  EXPECT_EQ(view.rows()[34]->GetComponent<ScoreCell2>()->nameText->text, "Me");
}

// PinnedText is called on the class, so no scene is needed. Rank 0 stands for a player without a
// place, and the comma first appears at 1000.
TEST(RankingPinnedText, RanksAreWrittenWithThousandsGrouped) {
  struct Case {
    std::int32_t rank;
    const char* text;
  } cases[] = {{0, "Not ranked yet"}, {1, "You: #1"},          {999, "You: #999"},
               {1000, "You: #1,000"},  {1234, "You: #1,234"}, {1234567, "You: #1,234,567"}};
  for (const Case& c : cases) EXPECT_EQ(LeaderBoardView::PinnedText(c.rank), c.text) << c.rank;
}

}  // namespace
}  // namespace qh::test
