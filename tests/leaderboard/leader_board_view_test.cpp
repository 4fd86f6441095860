// The ranking panel of the real start scene against the real leaderboard service on
// 127.0.0.1: rows, medals and the own-row tint, the loading texts by time, the repeat
// schedule (also while the panel is closed), pull to refresh, an empty board, and flags.
#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "engine/net/http.h"
#include "menu/start_fixture.h"
#include "profile/prefs_keys.h"
#include "services/leaderboard/seed.h"

namespace qh::test {
namespace {

// The line logged when a fetch drops the one before it. Counting it counts fetches after the
// first: with fetches at 1, 6 and 11 s it appears twice.
constexpr const char* kStopLine = "停止所有getHighScore协程";
// Compared exactly with a row's background colour to tell whether the row is marked as the local
// player's.
const Color kTint{0.6f, 0.9f, 1.0f, 1.0f};

// Helpers that drive the ranking panel through the real scene. Tests usually prepare the service
// and the stored profile first, then call Open, let frames run and read the view's rows and texts.
class Ranking : public StartTest {
 protected:
  LeaderBoardView& Open() {
    LoadStart();
    return OpenRanking();
  }
  // Frames until the view has shown its board (false after maxSeconds).
  bool UntilLoaded(LeaderBoardView& view, double maxSeconds = 3.0) {
    // After a pull loading() is true again until a board arrives, so this wait serves refreshes as
    // well as the first load.
    return RunUntilTrue([&] { return view.loaded() && !view.loading(); }, maxSeconds);
  }
  // Waits on the view's own loading clock, not on the time since the test began. The ASSERT ends
  // only this helper, so after a timeout the calling test still goes on.
  void UntilLoadingTime(LeaderBoardView& view, float t) {
    ASSERT_TRUE(RunUntilTrue([&] { return view.loadingTime() >= t; }, t + 2.0));
  }
  // Leaves out rows whose object has been destroyed. The order is that of the view, so index 0 is
  // rank 1.
  static std::vector<ScoreCell2*> Cells(LeaderBoardView& view) {
    std::vector<ScoreCell2*> out;
    for (const auto& row : view.rows())
      if (row) out.push_back(row->GetComponent<ScoreCell2>());
    return out;
  }
  // The image on the row's own object, as opposed to the flag in countryImg.
  static UIImage* Background(ScoreCell2* cell) { return cell->gameObject().GetComponent<UIImage>(); }
  static UserDataListPtr List(std::vector<UserData> entries) {
    return std::make_shared<UserDataList>(std::move(entries));
  }
  // Pulls the list down by `by` pixels and lets go.
  void Pull(float by) { Drag({270.0f, 300.0f}, {270.0f, 300.0f + by}); }
  // Press and release at the same point: the list is let go without having been pulled.
  void Tap() { Drag({270.0f, 400.0f}, {270.0f, 400.0f}, 1); }
  // True while the repeating fetch is scheduled. A delivered board ends the schedule, and a
  // refresh does not set one up.
  static bool IsInvoking(LeaderBoardView& view) { return view.IsInvoking("LB_GetNetLeaderboardData"); }
  std::string Retry(LeaderBoardView& view) { return view.ReTryLoadingText->text; }
  std::string State(LeaderBoardView& view) { return view.LoadingAnimator->GetCurrentAnimatorStateInfo(0).name; }
};

TEST_F(Ranking, FiveEntriesGiveMedalsForTheFirstThreeAndNumbersAfter) {
  Seed({{"Ann", 500, 3}, {"Bo", 400, 10}, {"Cy", 300, 20}, {"Di", 200, 30}, {"Ed", 100, 65}});
  LeaderBoardView& view = Open();
  ASSERT_TRUE(UntilLoaded(view));
  const std::vector<ScoreCell2*> cells = Cells(view);
  ASSERT_EQ(cells.size(), 5u);
  struct Row {
    const char* rank;
    Color colour;
    const char* background;  // the sprite's name; null: the template's own
    const char* name;
    const char* score;
  } rows[] = {
      {"1st", {246 / 255.0f, 250 / 255.0f, 139 / 255.0f, 1.0f}, "RankingBG/1", "Ann", "500"},
      {"2nd", {111 / 255.0f, 111 / 255.0f, 111 / 255.0f, 1.0f}, "RankingBG/2", "Bo", "400"},
      {"3rd", {154 / 255.0f, 60 / 255.0f, 49 / 255.0f, 1.0f}, "RankingBG/3", "Cy", "300"},
      {"#4", Colors::White, nullptr, "Di", "200"},
      {"#5", Colors::White, nullptr, "Ed", "100"},
  };
  // The fifth row's sprite serves as the template's own, so the fourth row has to match it.
  const auto templateSprite = Background(cells[4])->sprite;
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(cells[i]->rankingLevelText->text, rows[i].rank);
    EXPECT_EQ(cells[i]->rankingLevelText->color, rows[i].colour) << rows[i].rank;
    EXPECT_EQ(cells[i]->nameText->text, rows[i].name);
    EXPECT_EQ(cells[i]->scoreText->text, rows[i].score);
    if (rows[i].background)
      EXPECT_EQ(Background(cells[i])->sprite, Resources::Load<Sprite>(rows[i].background)) << rows[i].rank;
    else
      EXPECT_EQ(Background(cells[i])->sprite, templateSprite) << rows[i].rank;
    // None of the five is the local player, so no row may have the tint, medal rows included.
    EXPECT_NE(Background(cells[i])->color, kTint) << rows[i].rank;
  }
  EXPECT_EQ(cells[0]->countryImg->sprite, menu().countrySpirteArr[3]);
  EXPECT_EQ(cells[4]->countryImg->sprite, menu().countrySpirteArr[65]);
  EXPECT_TRUE(Logged("Finish Loading!"));
  EXPECT_FALSE(IsActive("LoadingUI"));
}

// The rule has three parts: same name, same country, and rank 4 or lower on the board. The score
// does not count, so an own entry with 580 is still tinted when the profile holds 600.
TEST_F(Ranking, OnlyTheLocalPlayersOwnRowByNameAndCountryFromRankFourOnIsTinted) {
  struct Case {
    const char* what;
    bool profile;  // a stored profile "Me"/600/7; otherwise the empty store's "Null"/0/0
    std::vector<UserData> board;
    int tinted;  // the rank tinted, 0 for none
  } cases[] = {
      {"own entry at rank 6", true,
       {{"A", 900, 1}, {"B", 800, 1}, {"C", 700, 1}, {"D", 650, 1}, {"E", 620, 1}, {"Me", 600, 7}}, 6},
      {"own entry at rank 2", true, {{"A", 900, 1}, {"Me", 600, 7}, {"C", 500, 1}, {"D", 400, 1}}, 0},
      {"own name and country, another score (a week's best)", true,
       {{"A", 900, 1}, {"B", 800, 1}, {"C", 700, 1}, {"D", 650, 1}, {"E", 620, 1}, {"Me", 580, 7}}, 6},
      {"own name, other country", true, {{"A", 900, 1}, {"B", 800, 1}, {"C", 700, 1}, {"Me", 600, 8}}, 0},
      {"empty store matches Null/0/0", false, {{"A", 900, 1}, {"B", 800, 1}, {"C", 700, 1}, {"D", 5, 1}, {"Null", 0, 0}},
       5},
  };
  for (const Case& c : cases) {
    // Clears what the previous case stored. The case without a profile depends on a truly empty
    // store.
    PlayerPrefs::DeleteAll();
    if (c.profile) {
      PlayerPrefs::SetString(PrefsKeys::LocalUserName, "Me");
      PlayerPrefs::SetInt(PrefsKeys::LocalUserScore, 600);
      PlayerPrefs::SetInt(PrefsKeys::LocalUserCountryID, 7);
    }
    LeaderBoardView& view = Open();
    Frame();
    // Hands the board straight to the view's callback, without the service, so each case controls
    // the exact rows and their order.
    view.GetHighScoreCallBack(List(c.board));
    const std::vector<ScoreCell2*> cells = Cells(view);
    ASSERT_EQ(cells.size(), c.board.size()) << c.what;
    // Ranks start at 1, so a tinted value of 0 matches no row and the case expects no tint.
    for (std::size_t i = 0; i < cells.size(); ++i)
      EXPECT_EQ(Background(cells[i])->color == kTint, static_cast<int>(i) + 1 == c.tinted) << c.what << ", rank " << i + 1;
  }
}

// The texts change at 5 s and 10 s of loading time. The steps look a tenth of a second to either
// side of each limit.
TEST_F(Ranking, WithoutADeliveryTheTextsFollowTheTimeAndTheScheduleRetriesEveryFiveSeconds) {
  StopService();  // every fetch fails
  LeaderBoardView& view = Open();
  struct Step {
    float at;
    const char* loading;  // loadingText
    const char* retry;    // ReTryLoadingText
    const char* state;
  } steps[] = {
      {4.9f, "Loading...", "", "LoadingAni"},
      {5.1f, "Loading...", "Connection timed out!\nTry Reconnecting...", "ReTryLoadingAni"},
      {9.9f, "Loading...", "Connection timed out!\nTry Reconnecting...", "ReTryLoadingAni"},
      {10.1f, "Loading...", "Connection Failed\nPlease Check the mobile network....", "ReTryLoadingAni_Idle"},
  };
  for (const Step& s : steps) {
    UntilLoadingTime(view, s.at);
    Frame();  // the state requested on this tick shows at the animator step
    EXPECT_TRUE(IsActive("LoadingUI")) << s.at;
    EXPECT_EQ(view.loadingText->text, s.loading) << s.at;
    EXPECT_EQ(Retry(view), s.retry) << s.at;
    EXPECT_EQ(State(view), s.state) << s.at;
  }
  EXPECT_TRUE(Logged("Loading!"));
  EXPECT_TRUE(Logged("Connection timed out! Try Reconnecting..."));
  // Fetches at 1, 6 and 11 s: each after the first drops the one before it.
  EXPECT_EQ(CountLogged(kStopLine), 1);
  // Just past 11 s the third fetch has replaced the second, so the count goes from 1 to 2 while
  // the view still counts as loading.
  UntilLoadingTime(view, 11.2f);
  EXPECT_EQ(CountLogged(kStopLine), 2);
  EXPECT_TRUE(view.loading());
  EXPECT_TRUE(IsInvoking(view));
}

TEST_F(Ranking, AClosedPanelFetchesNothingAndReopeningGoesOnWithTheSchedule) {
  StopService();
  LeaderBoardView& view = Open();
  // By 6.5 s the fetches at 1 s and 6 s have started, and the second dropped the first: one stop
  // line.
  UntilLoadingTime(view, 6.5f);
  ASSERT_EQ(CountLogged(kStopLine), 1);
  Press("RankingCloseBtn");
  EXPECT_EQ(view.loadingTime(), 0.0f);
  // Marks the end of the log, so the search below looks only at lines written after the panel was
  // closed.
  const std::size_t before = log_.size();
  // Twelve seconds hold at least two ticks of the five-second schedule, so a fetch from the closed
  // panel would have raised the count.
  RunUntil(Time::timeAsDouble() + 12.0);
  EXPECT_EQ(CountLogged(kStopLine), 1) << "a closed panel starts no fetch";
  for (std::size_t i = before; i < log_.size(); ++i)
    EXPECT_EQ(log_[i].find("Coroutine couldn't be started"), std::string::npos) << log_[i];
  Press("RankingBtn");
  Frame();
  EXPECT_EQ(view.loadingText->text, "Loading...");
  // A little over one period, so a tick must fall in it. The count of 2 means that just one did,
  // with no catching up on the ticks missed while closed.
  RunUntil(Time::timeAsDouble() + 5.5);
  EXPECT_EQ(CountLogged(kStopLine), 2) << "the schedule goes on once the panel is open again";
  // The service answers again: the next scheduled fetch shows the board.
  StartService(port_);
  Seed({{"Back", 10, 1}});
  // Six seconds cover a whole period, whatever point of it the schedule has reached.
  ASSERT_TRUE(UntilLoaded(view, 6.0));
  EXPECT_EQ(Cells(view).size(), 1u);
}

TEST_F(Ranking, AFreshBoardOfMadeUpPlayersShowsWithFlagsOnTheFirstFetch) {
  std::string error;
  ASSERT_EQ(lb::SeedDemoPlayers(*service_, 1, &error), lb::kDemoPlayerCount) << error;
  LeaderBoardView& view = Open();
  // Two seconds include the fetch at 1 s but not the next at 6 s, so this passes only if the first
  // one delivers.
  ASSERT_TRUE(UntilLoaded(view, 2.0));
  const std::vector<ScoreCell2*> cells = Cells(view);
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(lb::kDemoPlayerCount));
  for (ScoreCell2* cell : cells) {
    EXPECT_TRUE(cell->countryImg->sprite) << cell->nameText->text;
    EXPECT_TRUE(cell->countryImg->enabled());
  }
  EXPECT_EQ(CountLogged(kStopLine), 0) << "the first fetch delivered";
  EXPECT_FALSE(Logged("Connection timed out! Try Reconnecting..."));
  EXPECT_EQ(Retry(view), "");
  EXPECT_FALSE(IsInvoking(view));
}

TEST_F(Ranking, AnEmptyBoardSaysSoAndEndsLoading) {
  LeaderBoardView& view = Open();  // the service's board is empty
  ASSERT_TRUE(UntilLoaded(view));
  EXPECT_TRUE(Cells(view).empty());
  EXPECT_TRUE(IsActive("NoScoresYet"));
  EXPECT_FALSE(IsActive("LoadingUI"));
  EXPECT_TRUE(Logged("Finish Loading!"));
  // Runs past the 5 s at which an undelivered fetch would show the timeout text.
  RunUntil(Time::timeAsDouble() + 6.0);
  EXPECT_EQ(Retry(view), "") << "a delivered empty board never times out";
}

TEST_F(Ranking, ARefreshNeedsAPullPastTheTopAndThreeSecondsSinceTheLast) {
  Seed({{"Ann", 500, 3}, {"Bo", 400, 10}, {"Cy", 300, 20}});
  LeaderBoardView& view = Open();
  ASSERT_TRUE(UntilLoaded(view));
  // These references turn false once their objects are destroyed, which is how the test later sees
  // that the old rows are gone.
  const std::vector<Ref<GameObject>> first = view.rows();
  ASSERT_EQ(first.size(), 3u);
  // The view logs this line when it accepts a pull as a refresh, so rejected pulls leave the count
  // alone.
  auto refreshes = [&] { return CountLogged("下拉刷新排行榜：列表拉过了 1.1"); };

  Pull(400.0f);  // about 1.5 s after the view was created
  EXPECT_EQ(refreshes(), 0) << "within 3 s of the view's creation";
  // An absolute time: more than 3 s after the view's creation, so from here only the pull itself
  // can be what is lacking.
  RunUntil(4.0);
  Tap();
  EXPECT_EQ(refreshes(), 0) << "released without a pull";
  Pull(40.0f);
  EXPECT_EQ(refreshes(), 0) << "not pulled past the threshold";
  for (const auto& row : first) EXPECT_TRUE(row);

  // Seed adds to the board rather than replacing it, so the refresh finds 3 + 1 = 4 entries with
  // Zed's 900 on top.
  Seed({{"Zed", 900, 5}});
  Pull(400.0f);
  EXPECT_EQ(refreshes(), 1);
  for (const auto& row : first) EXPECT_FALSE(row) << "the old rows are gone";
  ASSERT_TRUE(UntilLoaded(view));
  std::vector<ScoreCell2*> cells = Cells(view);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0]->nameText->text, "Zed");
  EXPECT_EQ(cells[0]->rankingLevelText->text, "1st") << "ranks start again at 1";
  EXPECT_EQ(cells[3]->rankingLevelText->text, "#4");
  EXPECT_FALSE(IsInvoking(view)) << "a refresh sets up no schedule";

  // Long enough a pull, as the one before showed, so only the time since that refresh can hold it
  // back.
  Pull(400.0f);
  EXPECT_EQ(refreshes(), 1) << "within 3 s of the last refresh";
}

TEST_F(Ranking, ARefreshOfAnUnchangedBoardShowsTheSameRows) {
  Seed({{"Ann", 500, 3}, {"Bo", 400, 10}, {"Cy", 300, 20}});
  LeaderBoardView& view = Open();
  ASSERT_TRUE(UntilLoaded(view));
  RunUntil(4.0);
  // Asks for the address the view fetches. That the reply is revalidated shows the client is
  // working from the reply it kept.
  auto probe = Http::Get(LeaderBoardManager::url + LeaderBoardManager::publicCode + "/json");
  ASSERT_TRUE(RunUntilTrue([&] { return probe->isDone(); }, 2.0));
  ASSERT_TRUE(probe->revalidated()) << "the same board is answered 304";
  // So is the refresh: the view gets the kept reply as a new list of its own, though it
  // emptied the list of the first delivery.
  Pull(400.0f);
  ASSERT_EQ(CountLogged("下拉刷新排行榜：列表拉过了 1.1"), 1);
  ASSERT_TRUE(UntilLoaded(view));
  const std::vector<ScoreCell2*> cells = Cells(view);
  ASSERT_EQ(cells.size(), 3u);
  const char* names[] = {"Ann", "Bo", "Cy"};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(cells[i]->nameText->text, names[i]);
  EXPECT_EQ(cells[1]->scoreText->text, "400");
}

// A refresh makes a single attempt. When that fails, the failure text has to stay, since no later
// fetch comes to replace it.
TEST_F(Ranking, AfterARefreshWhoseFetchFailsTheFailureTextStays) {
  Seed({{"Ann", 500, 3}});
  LeaderBoardView& view = Open();
  ASSERT_TRUE(UntilLoaded(view));
  StopService();
  RunUntil(4.0);
  Pull(400.0f);
  ASSERT_TRUE(view.loading());
  // Taken after the pull, so a stop line logged by the refresh itself is not mistaken for a retry.
  const int stops = CountLogged(kStopLine);
  UntilLoadingTime(view, 10.1f);
  Frame();
  EXPECT_EQ(Retry(view), "Connection Failed\nPlease Check the mobile network....");
  // Three periods of the schedule, so if the refresh had set one up, its retries would show in the
  // count.
  RunUntil(Time::timeAsDouble() + 15.0);
  EXPECT_EQ(Retry(view), "Connection Failed\nPlease Check the mobile network....");
  EXPECT_EQ(State(view), "ReTryLoadingAni_Idle");
  EXPECT_TRUE(IsActive("LoadingUI"));
  EXPECT_EQ(CountLogged(kStopLine), stops) << "one fetch, no retries";
  EXPECT_TRUE(Cells(view).empty());
}

// A country index comes from the service and may be any number, so the view must check it before
// using it to pick a sprite.
TEST_F(Ranking, ACountryWithoutAFlagShowsNoFlag) {
  LeaderBoardView& view = Open();
  Frame();
  // 0 and 65 are the ends of the valid range, -1 and 66 lie just outside it, and 1 << 30 lies far
  // beyond.
  view.GetHighScoreCallBack(List({{"Lo", 9, -1}, {"Hi", 8, 66}, {"First", 7, 0}, {"Last", 6, 65}, {"Far", 5, 1 << 30}}));
  const std::vector<ScoreCell2*> cells = Cells(view);
  ASSERT_EQ(cells.size(), 5u);
  const bool flag[] = {false, false, true, true, false};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i]->countryImg->sprite != nullptr, flag[i]) << cells[i]->nameText->text;
    EXPECT_EQ(cells[i]->countryImg->enabled(), flag[i]) << cells[i]->nameText->text;
  }
  // Sprite names count from 1 and indices from 0, so index 0 shows "CountryImg/1" and index 65
  // "CountryImg/66".
  EXPECT_EQ(cells[2]->countryImg->sprite->name, "CountryImg/1");
  EXPECT_EQ(cells[3]->countryImg->sprite->name, "CountryImg/66");
}

}  // namespace
}  // namespace qh::test
