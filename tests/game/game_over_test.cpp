// The end of a game against the real leaderboard service: every outcome of Lose, the best
// score, the rank shown, the revival countdown and its exits, and the rename panel.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "play_fixture.h"

namespace qh::test {
namespace {

// 1000, 900, 800, then 27 players from 790 down by 10: entry 29 holds 530.
std::vector<Player> TopThreeBoard(const std::string& thirdName = "C3", int thirdCountry = 7) {
  // The third entry is replaceable so that a test can put the player's own entry there, or a
  // namesake with another country, without disturbing the order 900, 800, 790.
  std::vector<Player> b = {{"A1", 1000, 1}, {"B2", 900, 2}, {thirdName, 800, thirdCountry}};
  // These 27 make 30 entries, the fewest for which Lose compares a score at all: with 29 it
  // reports that the server did not answer. A score has to beat the last one, 530, to be placed.
  for (int i = 0; i < 27; ++i) b.push_back({"F" + std::to_string(i + 1), 790 - 10 * i, i});
  return b;
}

// The screen Lose must leave up, checked by the switch in LoseTable. Cleared, RecordBreaking,
// AlreadyBetter and BackOn all open SettleAccountsLBUI and are told apart by the panel shown with
// it; RecordBreaking and BackOn share even that and differ only in the title.
enum class Shown { Cleared, NotPlaced, Registration, RecordBreaking, AlreadyBetter, Rename, BackOn };

// One row of the outcome table. The rows are filled by position, and level, score, earned and
// bestBefore are four ints in a row, so a swapped pair still compiles and quietly tests something
// else.
struct LoseCase {
  // Also becomes the gtest case name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<Player> board;
  // Empty means that no LocalUser keys are written, which makes the player a new one.
  std::optional<Player> profile;  // the stored local profile
  bool network = true;
  int level = 7;
  int score = 0;
  int earned = 0;
  int bestBefore = 100;
  Shown shown;
  const char* logLine;
  // Empty means that nothing may be sent: the board must keep its size and the stored score its
  // old value.
  std::optional<std::pair<std::string, int>> submitted;  // what reaches the board
  // Null skips the rank checks. A row that sets it needs a profile too, because those checks read
  // the name and country from there.
  const char* rank = nullptr;
};

// gtest finds this by its name and prints the row's name in a failure instead of the raw bytes of
// the struct.
void PrintTo(const LoseCase& c, std::ostream* os) { *os << c.name; }

class LoseTable : public PlayTest, public ::testing::WithParamInterface<LoseCase> {};

TEST_P(LoseTable, ShowsTheRightBoardPlacesOnlyWhenItShouldAndKeepsTheBestScore) {
  const LoseCase& c = GetParam();
  // Board and profile are stored before LoadPlay, so that the scene finds them when it starts up.
  Seed(c.board);
  if (c.profile) {
    PlayerPrefs::SetString("LocalUserName", c.profile->name);
    PlayerPrefs::SetInt("LocalUserScore", c.profile->score);
    PlayerPrefs::SetInt("LocalUserCountryID", c.profile->country);
  }
  PlayerPrefs::SetInt("UserBestScore", c.bestBefore);
  GameManager& g = LoadPlay();
  // Proves that the first fetch is in. With the snapshot still empty, every row would end like
  // EmptyBoard and the failure would point at the wrong cause.
  ASSERT_EQ(GameManager::_userDatasList->size(), c.board.size());
  // The network goes only after the fetch, so the NoNetwork row still holds a full snapshot of 30
  // and the missing connection alone decides its outcome.
  Network::SetOverride(c.network);
  g.currentLevel = c.level;
  g.currentScore = c.score;
  g.thisTimeearnTotalMoney = c.earned;
  // Any amount but zero will do: it lets the check after Lose show that the money was really
  // cleared.
  g.currentMoney = 40;

  g.Lose();
  EXPECT_FALSE(g.gameState);
  EXPECT_EQ(g.currentMoney, 0);
  EXPECT_EQ(g.countdownTime, 5);
  EXPECT_TRUE(Logged(c.logLine)) << c.logLine;
  Network::SetOverride(true);
  Frame(3);  // an add goes out and its reply comes back

  const bool lb = Active(g.SettleAccountsLBUI);
  switch (c.shown) {
    case Shown::Cleared:
      EXPECT_TRUE(lb);
      EXPECT_TRUE(Active(g.LBUIGameClearance));
      EXPECT_EQ(TextOf(Ref<Text>(Find("GCMoneyText")->GetComponent<Text>())), "+" + std::to_string(c.earned));
      EXPECT_EQ(TextOf(Ref<Text>(Find("GCScoreTextLB")->GetComponent<Text>())), "Score: " + std::to_string(c.score));
      break;
    case Shown::NotPlaced:
      EXPECT_FALSE(lb);
      EXPECT_TRUE(Active(g.SettleAccountsNotLBUI));
      EXPECT_EQ(TextOf(g.scoreNotLB), "Score: " + std::to_string(c.score));
      EXPECT_EQ(TextOf(g.moneyNotLB), "+" + std::to_string(c.earned));
      break;
    case Shown::Registration:
      EXPECT_FALSE(lb);
      EXPECT_TRUE(Active(g.UserRegistrationUI));
      EXPECT_NE(Find("Congratulation"), nullptr);
      break;
    case Shown::RecordBreaking:
      EXPECT_TRUE(lb);
      EXPECT_TRUE(Active(g.LBUIcongratulation));
      EXPECT_FALSE(Active(g.LBUIsettleAccounts));
      EXPECT_EQ(TextOf(g.CongratulationsText), "Record Breaking!");
      EXPECT_NE(Find("Congratulation"), nullptr);
      break;
    case Shown::AlreadyBetter:
      EXPECT_TRUE(lb);
      EXPECT_TRUE(Active(g.LBUIsettleAccounts));
      EXPECT_FALSE(Active(g.LBUIcongratulation));
      EXPECT_EQ(TextOf(g.settleAscore), "Score: " + std::to_string(c.score));
      EXPECT_EQ(TextOf(g.currentEarnMoney), "+" + std::to_string(c.earned));
      break;
    case Shown::Rename:
      EXPECT_FALSE(lb);
      EXPECT_TRUE(Active(g.RenameUI));
      EXPECT_EQ(TextOf(g.g_TipsUI), "You Need A New Handsome Name!");
      EXPECT_TRUE(g.g_TipsUI->gameObject().activeSelf());
      break;
    case Shown::BackOn:
      EXPECT_TRUE(lb);
      EXPECT_TRUE(Active(g.LBUIcongratulation));
      EXPECT_FALSE(Active(g.RenameUI));
      EXPECT_EQ(TextOf(g.CongratulationsText), c.profile->name + " You're Back On LeaderBoard");
      break;
  }
  // Registration and Rename leave SettleAccountsLBUI closed as well, so this is what tells them
  // from a game that was not placed.
  if (c.shown != Shown::NotPlaced) {
    EXPECT_FALSE(Active(g.SettleAccountsNotLBUI));
  }
  if (c.rank) {
    EXPECT_EQ(TextOf(g.currentRankingLB), c.rank);
    EXPECT_EQ(TextOf(g.nameLB), c.profile->name);
    EXPECT_EQ(TextOf(g.scoreLB), std::to_string(c.score));
    ASSERT_TRUE(g.countryImgLB->sprite);
    // Country indexes start at 0 and the sprite names at 1: country 7 shows "CountryImg/8".
    EXPECT_EQ(g.countryImgLB->sprite->name, "CountryImg/" + std::to_string(c.profile->country + 1));
  }

  // The leaderboard and the stored profile.
  if (c.submitted) {
    const lb::Entry* e = OnBoard(c.submitted->first);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, c.submitted->second);
    // A placed score is also written to the local profile, so the next game is judged against the
    // same name and score that the board holds.
    EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), c.submitted->second);
    EXPECT_EQ(PlayerPrefs::GetString("LocalUserName", ""), c.submitted->first);
    EXPECT_TRUE(PendingHighScores::Pending().empty()) << "the service has taken it";
  } else {
    EXPECT_EQ(BoardEntries().size(), c.board.size());
    EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), c.profile ? c.profile->score : 0);
  }
  // The best score is kept apart from the leaderboard. TwentyNineEntries places nothing, yet its
  // 9000 replaces the stored 100; NoNetwork scores the same 9000 against 20000 and leaves it
  // alone.
  EXPECT_EQ(PlayerPrefs::GetInt("UserBestScore", 0), std::max(c.bestBefore, c.score));
  EXPECT_EQ(Logged("分数破记录了！"), c.score > c.bestBefore);
  EXPECT_FALSE(LoggedContaining("Leaderboard reply unreadable")) << "every board here is a good reply";
}

// Equal in name, score and country to the third entry of TopThreeBoard("Ann", 7), which makes that
// entry her own. With country 12 only the name agrees, and the entry counts as another player's.
const Player kAnn{"Ann", 800, 7};

// Ladder(30, 3400, 100) ends at 3400 - 29 * 100 = 500, so 500 is not placed and 501 is. In the Ann
// rows 700 beats the last entry, 530, but not her own 800, so nothing is sent; when the 800
// belongs to a namesake, the same 700 leads to the rename panel.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, LoseTable,
    ::testing::Values(
        LoseCase{"Cleared", Ladder(30, 5000, 100), std::nullopt, true, 30, 3000, 1500, 100, Shown::Cleared, "分数破记录了！",
                 std::nullopt},
        LoseCase{"NoNetwork", Ladder(30, 5000, 100), std::nullopt, false, 7, 9000, 80, 20000, Shown::NotPlaced,
                 "用户当前没有网络", std::nullopt},
        LoseCase{"TwentyNineEntries", Ladder(29, 5000, 100), std::nullopt, true, 7, 9000, 80, 100, Shown::NotPlaced,
                 "用户当前服务器没有响应", std::nullopt},
        LoseCase{"EmptyBoard", {}, std::nullopt, true, 7, 9000, 80, 100, Shown::NotPlaced, "用户当前服务器没有响应",
                 std::nullopt},
        LoseCase{"EqualToEntry29", Ladder(30, 3400, 100), std::nullopt, true, 7, 500, 60, 100, Shown::NotPlaced,
                 "成绩未进入排行榜！加油哦！", std::nullopt},
        LoseCase{"OneAboveEntry29NewPlayer", Ladder(30, 3400, 100), std::nullopt, true, 7, 501, 60, 100,
                 Shown::Registration, "Count>29 UserRegistration", std::nullopt},
        LoseCase{"OwnEntryNewBest", TopThreeBoard("Ann", 7), kAnn, true, 7, 900, 200, 850, Shown::RecordBreaking,
                 "成绩进入排行榜！正在提交用户信息", std::make_pair(std::string("Ann"), 900), "#3"},
        LoseCase{"OwnEntryNoNewBest", TopThreeBoard("Ann", 7), kAnn, true, 7, 700, 90, 900, Shown::AlreadyBetter,
                 "你已经有更优秀的成绩在排行榜上了！", std::nullopt},
        LoseCase{"NameHeldByAnother", TopThreeBoard("Ann", 12), kAnn, true, 7, 700, 90, 100, Shown::Rename,
                 "你已经被踢出排行榜！且排行榜存在同名玩家！请重新命名", std::nullopt},
        // The example of the rank rule: behind 1000 and 900, an 850 is third.
        LoseCase{"NameAbsentBackOn", TopThreeBoard(), Player{"Zed", 600, 2}, true, 7, 850, 90, 100, Shown::BackOn,
                 "你已经被踢出排行榜！且排行榜不存在同名玩家！正在提交用户信息",
                 std::make_pair(std::string("Zed"), 850), "#3"}),
    [](const ::testing::TestParamInfo<LoseCase>& info) { return std::string(info.param.name); });

// The not-placed board names the score to beat when the board is known and the score
// fell short of it; otherwise it gives the plain advice.
struct NoteCase {
  const char* name;
  std::vector<Player> board;
  bool network;
  int score;
  bool numbered;  // "(500)" after the 30th best score
};
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

class NotPlacedNoteTable : public PlayTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NotPlacedNoteTable, NamesTheThirtiethBestWhenItIsKnown) {
  const NoteCase& c = GetParam();
  Seed(c.board);
  GameManager& g = LoadPlay();
  ASSERT_EQ(GameManager::_userDatasList->size(), c.board.size());
  // As in LoseTable, the network goes only after the fetch. The offline rows therefore still know
  // the 500: a score of 120 gets the numbered note, while 900 already beats it and gets the plain
  // one.
  Network::SetOverride(c.network);
  g.currentScore = c.score;
  g.Lose();
  Network::SetOverride(true);
  ASSERT_TRUE(Active(g.SettleAccountsNotLBUI));
  EXPECT_EQ(TextOf(g.NotPlacedNote),
            c.numbered ? "Beat the 30th best score (500)\nto get on the leaderboard" : GameManager::kNotPlacedNote);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, NotPlacedNoteTable,
    ::testing::Values(NoteCase{"ShortOfIt", Ladder(30, 3400, 100), true, 120, true},
                      NoteCase{"EqualToIt", Ladder(30, 3400, 100), true, 500, true},
                      NoteCase{"TwentyNineEntries", Ladder(29, 3400, 100), true, 120, false},
                      NoteCase{"EmptyBoard", {}, true, 120, false},
                      NoteCase{"OfflineShortOfIt", Ladder(30, 3400, 100), false, 120, true},
                      NoteCase{"OfflineAboveIt", Ladder(30, 3400, 100), false, 900, false}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

TEST_F(PlayTest, TheRankCountsEveryOtherEntryAtOrAboveTheScoreAndNeverKeepsAnOldOne) {
  Seed(TopThreeBoard());
  GameManager& g = LoadPlay();
  struct Case {
    int score;
    const char* rank;
  };
  // Above all, tied with the top, between, tied lower down, below every entry.
  for (const Case& c : {Case{5000, "#1"}, Case{1000, "#2"}, Case{850, "#3"}, Case{790, "#5"}, Case{10, "#31"}}) {
    // The rank is one more than the number of entries at or above the score. For 790 those are
    // 1000, 900, 800 and the equal 790, giving #5; for 10 they are all 30, giving #31.
    g.ShowCurrentRankingData("Newbie", c.score, 3);
    EXPECT_EQ(TextOf(g.currentRankingLB), c.rank) << c.score;
  }
  // The player's own stored entry does not stand in front of their new score.
  g.localUserData = UserData("C3", 800, 7);
  g.ShowCurrentRankingData("C3", 950, 7);
  EXPECT_EQ(TextOf(g.currentRankingLB), "#2");
  // The stored 800 ties with this score, so counting it would give #4. It has to be left out by
  // recognising it as the player's own entry.
  g.ShowCurrentRankingData("C3", 800, 7);
  EXPECT_EQ(TextOf(g.currentRankingLB), "#3") << "only the 1000 and the 900 are ahead";
  // A bad country index shows no flag instead of reading past the flags.
  g.ShowCurrentRankingData("C3", 800, 66);
  EXPECT_FALSE(g.countryImgLB->sprite);
}

TEST_F(PlayTest, AStoredNameThatIsNotUtf8EndsTheGameAndTheBoardRefusesIt) {
  Seed(TopThreeBoard());
  // The byte FF never occurs in UTF-8. Apart from it the profile matches the NameAbsentBackOn row,
  // so Lose takes the same path and tries to send the name.
  const std::string broken("Zed\xFF", 4);
  PlayerPrefs::SetString("LocalUserName", broken);
  PlayerPrefs::SetInt("LocalUserScore", 600);
  PlayerPrefs::SetInt("LocalUserCountryID", 2);
  GameManager& g = LoadPlay();
  g.currentScore = 850;
  g.Lose();
  EXPECT_EQ(g.currentMoney, 0) << "Lose ran to its end";
  EXPECT_EQ(TextOf(g.CongratulationsText), broken + " You're Back On LeaderBoard");
  EXPECT_EQ(TextOf(g.currentRankingLB), "#3");
  Frame(3);
  // Sent as valid UTF-8 ("Zed" and a replacement character), which breaks the game's
  // name rule: the board refuses it, and the game drops the add rather than resend it.
  EXPECT_EQ(OnBoard("Zed\xEF\xBF\xBD"), nullptr);
  EXPECT_TRUE(PendingHighScores::Pending().empty());
}

class RevivalTest : public PlayTest {
 protected:
  // A game at level 5 with a rewarded video ready, cut at t0.
  double CutWithVideoReady(int level = 5) {
    Seed(Ladder(30, 3000, 50));
    LoadPlay(level);
    // Set by hand after the scene has loaded; this flag and a level of at least 5 are what bring
    // up the revival offer.
    gm().isADLoad = true;
    const double t0 = Time::timeAsDouble();
    CutHand();
    return t0;
  }
  // True once the game has ended in whichever way. The revival tests care whether Lose ran, not
  // which outcome it chose.
  bool AnyBoard() {
    return Active(gm().SettleAccountsLBUI) || Active(gm().SettleAccountsNotLBUI) || Active(gm().UserRegistrationUI) ||
           Active(gm().RenameUI);
  }
};

TEST_F(RevivalTest, TheCountdownShowsFiveToZeroAndLoseComesSevenSecondsAfterThePanel) {
  const double t0 = CutWithVideoReady();
  GameManager& g = gm();
  ASSERT_TRUE(Active(g.RevivalPanal));
  EXPECT_FALSE(g.isRevival);
  EXPECT_FALSE(g.gameState);
  // When each digit first shows and when the panel goes.
  std::vector<std::pair<std::string, double>> shown;
  double loseAt = -1.0;
  // Runs two seconds past the expected end, so that a late change of the label would add a seventh
  // entry and fail the size check below.
  while (Time::timeAsDouble() < t0 + 9.0) {
    // The label is read before each frame and noted only when it changes, so each time is a
    // digit's first showing, exact to one frame. That is why the checks allow a difference of
    // kStep.
    if (shown.empty() || shown.back().first != TextOf(g.CountdownText))
      shown.emplace_back(TextOf(g.CountdownText), Time::timeAsDouble() - t0);
    Frame();
    if (loseAt < 0 && Logged("调用CountdownToRevival 里的 lose")) loseAt = Time::timeAsDouble() - t0;
  }
  ASSERT_EQ(shown.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shown[i].first, std::to_string(5 - i));
    EXPECT_NEAR(shown[i].second, i, kStep + 1e-9);
  }
  EXPECT_NEAR(loseAt, 7.0, kStep + 1e-9) << "the 0 stays two seconds";
  EXPECT_FALSE(Active(g.RevivalPanal));
  EXPECT_TRUE(AnyBoard());
  EXPECT_EQ(g.countdownTime, 5);
}

TEST_F(RevivalTest, NoOfferBelowLevelFiveOrWithoutAVideo) {
  CutWithVideoReady(4);
  EXPECT_FALSE(Active(gm().RevivalPanal));
  EXPECT_TRUE(AnyBoard());
  World::Get().Reset();
  // Level 9 is high enough for an offer, so here only the missing video can hold it back; the cut
  // at level 4 had the video and lacked the level.
  LoadPlay(9);
  CutHand();  // isADLoad false
  EXPECT_FALSE(Active(gm().RevivalPanal));
  EXPECT_TRUE(AnyBoard());
}

TEST_F(RevivalTest, TheRewardStopsTheCountdownResumesTheSameLevelAndASecondCutEndsTheGame) {
  const double t0 = CutWithVideoReady();
  GameManager& g = gm();
  const size_t stack = g.moneyList.size();
  RunUntil(t0 + 2.5);
  g.GetReward();
  EXPECT_TRUE(g.gameState);
  EXPECT_FALSE(Active(g.RevivalPanal));
  Frame();
  EXPECT_TRUE(g._HandAnimator->GetCurrentAnimatorStateInfo(0).IsName("HandIdle"));
  // Well past the 7 s at which the countdown would have called Lose, so a countdown that was
  // merely hidden would be caught.
  RunUntil(t0 + 10.0);
  EXPECT_FALSE(Logged("调用CountdownToRevival 里的 lose")) << "the stopped countdown never ends the game";
  EXPECT_FALSE(AnyBoard());
  EXPECT_EQ(g.currentLevel, 5);
  EXPECT_EQ(g.moneyList.size(), stack);
  // Already false while the first offer was open, and the reward does not set it again; the second
  // cut below then gets no offer.
  EXPECT_FALSE(g.isRevival);

  CutHand();
  EXPECT_FALSE(Active(g.RevivalPanal)) << "one revival per game";
  EXPECT_TRUE(AnyBoard());
  EXPECT_FALSE(g.gameState);
}

TEST_F(RevivalTest, DecliningEndsTheGameOnceAndAtOnce) {
  const double t0 = CutWithVideoReady();
  GameManager& g = gm();
  RunUntil(t0 + 1.5);
  g.NotThanksBtn();
  EXPECT_FALSE(Active(g.RevivalPanal));
  EXPECT_TRUE(AnyBoard());
  // This log line stands in for a count of Lose runs. It must still be 1 after the countdown's own
  // end at 7 s has passed.
  EXPECT_EQ(CountLogged("if _userDatasList.Count>29 "), 1);
  RunUntil(t0 + 10.0);
  EXPECT_EQ(CountLogged("if _userDatasList.Count>29 "), 1);
  EXPECT_FALSE(Logged("调用CountdownToRevival 里的 lose"));
}

class RenameTest : public PlayTest {
 protected:
  // Ann is stored locally but another Ann holds the name: the rename panel opens.
  GameManager& OpenRename() {
    Seed(TopThreeBoard("Ann", 12));
    PlayerPrefs::SetString("LocalUserName", "Ann");
    PlayerPrefs::SetInt("LocalUserScore", 800);
    PlayerPrefs::SetInt("LocalUserCountryID", 7);
    GameManager& g = LoadPlay();
    g.currentScore = 870;
    g.Lose();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(Active(g.RenameUI));
    return g;
  }
};

TEST_F(RenameTest, RefusalsKeepThePanelOpenWithTheirTip) {
  GameManager& g = OpenRename();
  struct Case {
    const char* name;
    const char* tip;
  };
  for (const Case& c : {Case{"", "Please Enter a Name"},
                        Case{"Ann Lee", "Sorry This Name Contains Illegal Characters！"},
                        Case{"Ann!", "Sorry This Name Contains Illegal Characters！"},
                        Case{"A\u200Dnn", "Sorry This Name Contains Illegal Characters！"},
                        Case{"Ann\u0085", "Sorry This Name Contains Illegal Characters！"},
                        Case{"Ann", "Someone has already called this name. Please Rename Yourself"},
                        Case{"B2", "Someone has already called this name. Please Rename Yourself"}}) {
    // All the names go through the same open panel, so each refusal must also leave it usable for
    // the next try. U+200D is an invisible joiner and U+0085 a control character: both are valid
    // UTF-8 and are refused as characters, not as broken text.
    g.g_NameInputField->SetText(c.name);
    g.RenameCommitBtn();
    EXPECT_EQ(TextOf(g.g_TipsUI), c.tip) << c.name;
    EXPECT_TRUE(Active(g.RenameUI));
    EXPECT_EQ(g.g_userInputName, c.name);
  }
  Frame(3);
  // Three frames are enough for an add to reach the board, so an unchanged 30 shows that none was
  // sent.
  EXPECT_EQ(BoardEntries().size(), 30u);
  EXPECT_EQ(PlayerPrefs::GetString("LocalUserName", ""), "Ann");
}

TEST_F(RenameTest, ANameDifferingOnlyInCaseIsTakenAndPlacedWithTheStoredCountry) {
  GameManager& g = OpenRename();
  // Names are compared with case, so "ann" is free although "Ann" is taken, and the two end up as
  // separate entries.
  g.g_NameInputField->SetText("ann");
  g.RenameCommitBtn();
  EXPECT_EQ(TextOf(g.g_TipsUI), "Success!");
  EXPECT_FALSE(Active(g.RenameUI));
  EXPECT_TRUE(Active(g.LBUIcongratulation));
  EXPECT_FALSE(Active(g.LBUIsettleAccounts));
  EXPECT_EQ(TextOf(g.CongratulationsText), "ann You're Back On LeaderBoard");
  EXPECT_EQ(TextOf(g.nameLB), "ann");
  EXPECT_EQ(TextOf(g.currentRankingLB), "#3") << "behind 1000 and 900; the other Ann's 800 is below";
  EXPECT_EQ(g.localUserData.userName, "ann") << "the scene plays on with the new name";
  EXPECT_EQ(g.localUserData.score, 870);
  Frame(3);
  const lb::Entry* e = OnBoard("ann");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->score, 870);
  // The board entry carries the country index in its seconds field.
  EXPECT_EQ(e->seconds, 7);
  EXPECT_EQ(PlayerPrefs::GetString("LocalUserName", ""), "ann");
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), 870);
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserCountryID", 0), 7);
  ASSERT_NE(OnBoard("Ann"), nullptr);
  EXPECT_EQ(OnBoard("Ann")->score, 800) << "the other Ann is untouched";
}

TEST_F(RenameTest, AfterARenameTheNextPlacedGameInTheSceneIsTheNewName) {
  GameManager& g = OpenRename();
  g.g_NameInputField->SetText("Bob");
  g.RenameCommitBtn();
  ASSERT_EQ(TextOf(g.g_TipsUI), "Success!");
  // Lose judges by the fetched snapshot, not by the board itself. Until a repeated fetch lists
  // Bob, his name would count as absent and the title would be the "Back On" one.
  ASSERT_TRUE(RunUntilTrue(
      [] {
        for (const auto& u : *GameManager::_userDatasList)
          if (u.userName == "Bob") return true;
        return false;
      },
      5.0));
  g.ReStart();
  Frame(2);
  g.currentScore = 950;
  g.Lose();
  EXPECT_FALSE(Active(g.RenameUI)) << "Bob is the player's own entry";
  EXPECT_EQ(TextOf(g.CongratulationsText), "Record Breaking!");
  // Only the 1000 is at or above 950, and Bob's own 870 is beaten, which makes this a record and
  // not a return to the board.
  EXPECT_EQ(TextOf(g.currentRankingLB), "#2") << "judged by the 870 on the board before this game";
  Frame(3);
  ASSERT_NE(OnBoard("Bob"), nullptr);
  EXPECT_EQ(OnBoard("Bob")->score, 950);
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), 950);
}

}  // namespace
}  // namespace qh::test
