// The registration panel in a real play scene, on a board served by the real leaderboard
// service: flag choice, every refusal and its tip, the registration itself.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "game/play_fixture.h"
#include "profile/user_registration.h"

namespace qh::test {
namespace {

class RegistrationTest : public PlayTest {
 protected:
  // A new player whose score beats entry 29 of a board that holds "Ann": the panel opens.
  UserRegistration& Open(int score = 1000) {
    std::vector<Player> board = Ladder(29, 3000, 50);
    board.push_back({"Ann", 500, 3});
    Seed(board);
    GameManager& g = LoadPlay();
    g.currentScore = score;
    g.Lose();
    EXPECT_TRUE(Active(g.UserRegistrationUI));
    Frame();  // the panel's first frame
    reg_ = g.UserRegistrationUI->GetComponentInChildren<UserRegistration>();
    EXPECT_TRUE(reg_);
    return *reg_;
  }
  void Press(const std::string& name) {
    std::string error;
    ASSERT_TRUE(PressWhenShown(name, &error)) << error;
  }
  std::string FlagState(const std::string& name) {
    return Find(name)->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).name;
  }
  Text& Tip() { return *reg_->TipsUI; }
  bool TipShown() { return reg_->TipsUI->gameObject().activeSelf(); }
  void Name(const std::string& text) { reg_->NameInputField->SetText(text); }

  Ref<UserRegistration> reg_;
};

TEST_F(RegistrationTest, ThePanelTakesTheFlagsInCountryOrderAndTheSnapshotOfItsFirstFrame) {
  UserRegistration& r = Open();
  EXPECT_EQ(r.countryCount(), 66u);
  EXPECT_EQ(r.snapshot().get(), GameManager::_userDatasList.get());
  const auto& flags = Find("CountryList")->children();
  ASSERT_EQ(flags.size(), 66u);
  for (size_t i = 0; i < flags.size(); ++i)
    EXPECT_EQ(flags[i]->GetComponent<UIImage>()->sprite->name, "CountryImg/" + std::to_string(i + 1));
}

TEST_F(RegistrationTest, TouchingAFlagSelectsItAndUndoesTheLastOne) {
  UserRegistration& r = Open();
  Press("Flag03");
  Frame();
  EXPECT_EQ(FlagState("Flag03"), "Selected");
  EXPECT_EQ(r.countryID, 2);
  Press("Flag10");
  Frame();
  EXPECT_EQ(FlagState("Flag03"), "Normal");
  EXPECT_EQ(FlagState("Flag10"), "Selected");
  EXPECT_EQ(r.countryID, 9);
  EXPECT_TRUE(Logged("lastmouseClickGo: Flag03"));
  EXPECT_TRUE(Logged("countryID: 9"));
  Press("Flag10");  // the selected one again: Normal then Selected in one call
  Frame(3);
  EXPECT_EQ(FlagState("Flag10"), "Selected");
  EXPECT_EQ(r.countryID, 9);
}

TEST_F(RegistrationTest, EveryRefusalShowsItsTipAndSendsNothing) {
  UserRegistration& r = Open();
  // Before any flag, whatever the name.
  for (const char* name : {"", "Bob"}) {
    Name(name);
    r.CommitCountryID();
    EXPECT_EQ(Tip().text, "Please select a country!");
  }
  Press("Flag05");
  Frame();
  Name("");
  r.CommitCountryID();
  EXPECT_EQ(Tip().text, "Please Enter a Name");
  struct Case {
    const char* name;
    const char* tip;
  };
  for (const Case& c : {Case{"Ann Lee", "The name contains illegal characters！"},
                        Case{"Ann!", "The name contains illegal characters！"},
                        Case{"ＡＢＣ", "The name contains illegal characters！"},
                        // Names that would pass for another player on the board.
                        Case{"\u202EnnA", "The name contains illegal characters！"},
                        Case{"An\u200Bn", "The name contains illegal characters！"},
                        Case{"   ", "The name contains illegal characters！"},
                        Case{"Ann", "Someone has already called this name. Please rename it!"},
                        Case{"P1", "Someone has already called this name. Please rename it!"}}) {
    Name(c.name);
    r.CommitCountryID();
    EXPECT_EQ(Tip().text, c.tip) << c.name;
    EXPECT_TRUE(TipShown());
    EXPECT_TRUE(Active(gm().UserRegistrationUI));
  }
  // A flag whose controller no longer reports "Selected".
  Find("Flag05")->GetComponent<Animator>()->Play("Normal");
  Frame();
  Name("Bob");
  r.CommitCountryID();
  EXPECT_EQ(Tip().text, "Please select a country");
  Name("");
  r.CommitCountryID();
  EXPECT_EQ(Tip().text, "Please Enter a Name") << "both tips, one after the other";
  Frame(3);
  EXPECT_EQ(BoardEntries().size(), 30u);
  EXPECT_FALSE(PlayerPrefs::HasKey("LocalUserName"));
}

TEST_F(RegistrationTest, AnEarlierTipsHideRoutineCanHideALaterTip) {
  UserRegistration& r = Open();
  const double t0 = Time::timeAsDouble();
  r.CommitCountryID();  // "Please select a country!"
  RunUntil(t0 + 1.0);
  Press("Flag01");
  Frame();
  r.CommitCountryID();  // "Please Enter a Name", 1 s later
  RunUntil(t0 + 2.45);
  EXPECT_TRUE(TipShown());
  EXPECT_EQ(Tip().text, "Please Enter a Name");
  RunUntil(t0 + 2.55);
  EXPECT_FALSE(TipShown()) << "the first tip's 2.5 s are over";
}

TEST_F(RegistrationTest, ACommitPlacesThePlayerStoresTheProfileAndShowsTheRank) {
  Open(3100);
  GameManager& g = gm();
  Press("Flag45");
  Frame();
  Press("NameInputField");
  UISystem::Type("汉字玩家");
  Frame();
  Press("CommitCountryBtn");
  EXPECT_TRUE(Logged("提交成功 "));
  EXPECT_EQ(Tip().text, "Success!");
  EXPECT_FALSE(Active(g.UserRegistrationUI));
  EXPECT_TRUE(Active(g.SettleAccountsLBUI));
  EXPECT_TRUE(Active(g.LBUIcongratulation));
  EXPECT_FALSE(Active(g.LBUIsettleAccounts));
  EXPECT_EQ(TextOf(g.CongratulationsText), "Your Current Ranking");
  EXPECT_EQ(TextOf(g.nameLB), "汉字玩家");
  EXPECT_EQ(TextOf(g.scoreLB), "3100");
  EXPECT_EQ(TextOf(g.currentRankingLB), "#1") << "above every entry";
  ASSERT_TRUE(g.countryImgLB->sprite);
  EXPECT_EQ(g.countryImgLB->sprite->name, "CountryImg/45");

  EXPECT_EQ(PlayerPrefs::GetString("LocalUserName", ""), "汉字玩家");
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), 3100);
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserCountryID", 0), 44);
  EXPECT_EQ(g.localUserData.userName, "汉字玩家") << "the scene plays on with the stored profile";
  EXPECT_EQ(g.localUserData.score, 3100);
  EXPECT_EQ(g.localUserData.countryIndex, 44);
  Frame(3);
  const lb::Entry* e = OnBoard("汉字玩家");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->score, 3100);
  EXPECT_EQ(e->seconds, 44);
  EXPECT_TRUE(PendingHighScores::Pending().empty());
}

TEST_F(RegistrationTest, DuplicatesAreCaseSensitiveAndCheckedAgainstThePanelsOwnSnapshot) {
  UserRegistration& r = Open(1700);
  Press("Flag02");
  Frame();
  // A name that reached the controller's list after the panel's first frame.
  std::string error;
  service_->board().Add(lb::Entry{"Latecomer", 2900, 5, "", 99999}, &error);
  ASSERT_TRUE(RunUntilTrue(
      [] {
        for (const auto& u : *GameManager::_userDatasList)
          if (u.userName == "Latecomer") return true;
        return false;
      },
      3.0));
  Name("Latecomer");
  r.CommitCountryID();
  EXPECT_EQ(Tip().text, "Success!") << "the panel checks the snapshot it took";
  EXPECT_EQ(TextOf(gm().currentRankingLB), "#29") << "27 of the first 28 and the newcomer are ahead";

  // And "ann" beside "Ann" is another name.
  World::Get().Reset();
  StartService();
  PlayerPrefs::DeleteAll();
  UserRegistration& again = Open(1700);
  Press("Flag02");
  Frame();
  Name("ann");
  again.CommitCountryID();
  EXPECT_EQ(Tip().text, "Success!");
}

TEST_F(RegistrationTest, NotNowClosesThePanelOnTheNotPlacedBoardSoTheGameCanGoOn) {
  Open(1234);
  GameManager& g = gm();
  Press("RegSkipBtn");
  EXPECT_FALSE(Active(g.UserRegistrationUI));
  EXPECT_TRUE(Active(g.SettleAccountsNotLBUI));
  EXPECT_EQ(TextOf(g.scoreNotLB), "Score: 1234");
  Frame(3);
  EXPECT_EQ(BoardEntries().size(), 30u) << "nothing is sent";
  EXPECT_FALSE(PlayerPrefs::HasKey("LocalUserName"));
  EXPECT_EQ(TextOf(g.NotPlacedNote), GameManager::kPlacementSkippedNote) << "the score did qualify";
  Press("NotLBReStartBtn");
  EXPECT_TRUE(g.gameState);
  // A game that does not qualify gets the not-placed note back, with the 30th best score.
  g.currentScore = 10;
  g.Lose();
  EXPECT_EQ(TextOf(g.NotPlacedNote), "Beat the 30th best score (500)\nto get on the leaderboard");
}

TEST_F(RegistrationTest, ShownAgainThePanelKeepsTheFlagAndDropsAnOldSuccess) {
  UserRegistration& r = Open(1234);
  GameManager& g = gm();
  Press("Flag07");
  Frame();
  Press("RegSkipBtn");
  Frame();
  // The next game places again: the same panel, the same flag, ready to commit.
  Press("NotLBReStartBtn");
  Frame(2);
  g.currentScore = 1500;
  g.Lose();
  ASSERT_TRUE(Active(g.UserRegistrationUI));
  Frame(2);
  EXPECT_EQ(FlagState("Flag07"), "Selected");
  Name("Kim");
  r.CommitCountryID();
  EXPECT_EQ(Tip().text, "Success!");
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserCountryID", -1), 6);
  // A leftover "Success!" is not shown when the panel opens again.
  g.UserRegistrationUI->SetActive(true);
  Frame();
  EXPECT_FALSE(TipShown());
}

TEST_F(RegistrationTest, ASecondPlacedGameInTheSameSceneIsTheRegisteredPlayers) {
  UserRegistration& r = Open(2000);
  GameManager& g = gm();
  Press("Flag03");
  Frame();
  Name("Kim");
  r.CommitCountryID();
  ASSERT_EQ(Tip().text, "Success!");
  ASSERT_TRUE(RunUntilTrue([] { return GameManager::_userDatasList->size() == 31; }, 5.0)) << "Kim is on the board";
  log_.clear();

  // A lower score that still places: no panel, no second registration, the 2000 stays.
  g.ReStart();
  Frame(2);
  g.currentScore = 1700;
  g.Lose();
  EXPECT_FALSE(Active(g.UserRegistrationUI));
  EXPECT_TRUE(Logged("你已经有更优秀的成绩在排行榜上了！"));
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), 2000);

  // A higher one breaks the record under the same name.
  g.ReStart();
  Frame(2);
  g.currentScore = 2600;
  g.Lose();
  EXPECT_FALSE(Active(g.UserRegistrationUI));
  EXPECT_EQ(TextOf(g.CongratulationsText), "Record Breaking!");
  Frame(3);
  ASSERT_NE(OnBoard("Kim"), nullptr);
  EXPECT_EQ(OnBoard("Kim")->score, 2600);
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), 2600);

  // And the next launch knows its own entry.
  World::Get().Reset();
  GameManager& next = LoadPlay();
  next.currentScore = 2700;
  next.Lose();
  EXPECT_FALSE(Active(next.RenameUI)) << "the player's own name is not taken";
  EXPECT_EQ(TextOf(next.CongratulationsText), "Record Breaking!");
}

TEST_F(RegistrationTest, SavingTheProfileWritesAllThreeKeysAndLeavesTheLoadedProfile) {
  GameManager& g = LoadPlay();
  g.SaveUserData(UserData("Bo", 55, 12));
  EXPECT_EQ(PlayerPrefs::GetString("LocalUserName", ""), "Bo");
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserScore", 0), 55);
  EXPECT_EQ(PlayerPrefs::GetInt("LocalUserCountryID", 0), 12);
  EXPECT_EQ(g.localUserData.userName, "Null");
  EXPECT_TRUE(LoggedContaining("Bo"));
  // The next play scene reads it back.
  World::Get().Reset();
  GameManager& next = LoadPlay();
  EXPECT_EQ(next.localUserData.userName, "Bo");
  EXPECT_EQ(next.localUserData.score, 55);
  EXPECT_EQ(next.localUserData.countryIndex, 12);
}

}  // namespace
}  // namespace qh::test
