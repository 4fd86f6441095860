// The game controller in a real play scene: start-up order, the frame tick's money text
// and network watch, tips, the leaderboard snapshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/image/texture.h"
#include "engine/ui/event_system.h"
#include "play_fixture.h"

namespace qh::test {
namespace {

TEST_F(PlayTest, StartUpPublishesTheHandBeforeReadingItPlacesTheFirstKnifeAndAppliesTheStartRow) {
  Seed(Ladder(40, 5000, 100));
  GameManager& g = LoadPlay(7);

  // The hand was created (and published itself) before the controller took its animator.
  ASSERT_TRUE(HandController::_insdence);
  ASSERT_TRUE(g._HandAnimator);
  EXPECT_EQ(g._HandAnimator.get(), HandController::_insdence->HandAnimator.get());
  ASSERT_TRUE(g.handPrefabs);
  EXPECT_EQ(g.handPrefabs->name, "Hand01_Base");

  ASSERT_TRUE(g.CurrentKnife);
  ASSERT_NE(g.CurrentKnife->parent(), nullptr);
  EXPECT_EQ(g.CurrentKnife->parent()->name, "Weapons");
  EXPECT_EQ(g.CurrentKnife->name, g.Knifes[0].name());
  EXPECT_EQ(FindGameObjectsWithTag("Weapon").size(), 1u);

  const GameData& row = LevelFromJson::gameDataList.at(7);
  EXPECT_EQ(g.currentLevel, 7);
  EXPECT_EQ(g._kCutIntervalMin, row.kCutIntervalMin);
  EXPECT_EQ(g._kCutIntervalMax, row.kCutIntervalMax);
  EXPECT_EQ(g._kReadySpeed, row.kReadySpeed);
  EXPECT_EQ(TextOf(g.LevelMeshPro), row.level);
  EXPECT_EQ(g.moneyList.size(), static_cast<size_t>(row.passMoney / 10));
  EXPECT_EQ(g.numIndex, 1) << "one boss (level 4) lies before level 7";
  EXPECT_TRUE(g.gameState);

  ASSERT_EQ(g.deskTexLists.size(), 20u);
  for (const auto& t : g.deskTexLists) EXPECT_TRUE(t);
  ASSERT_EQ(g.countrySpirteArr.size(), 66u);
  for (const auto& s : g.countrySpirteArr) EXPECT_TRUE(s);
  EXPECT_EQ(g.countrySpirteArr[0]->name, "CountryImg/1");
  EXPECT_EQ(g.countrySpirteArr[65]->name, "CountryImg/66");

  EXPECT_EQ(g.localUserData.userName, "Null");
  EXPECT_EQ(g.localUserData.score, 0);
  EXPECT_EQ(g.localUserData.countryIndex, 0);
  EXPECT_EQ(GameManager::_userDatasList->size(), 40u) << "the first fetch has come back";
  EXPECT_EQ(g.scene, "02_AdultMode");
}

TEST_F(PlayTest, TheStoredHandNameChoosesTheModelAndAnUnknownOneFallsBackToTheBase) {
  struct Case {
    const char* stored;  // nullptr: no key
    const char* model;
  };
  for (const Case& c : {Case{nullptr, "Hand01_Base"}, Case{"Hand01", "Hand01"}, Case{"NoSuchHand", "Hand01_Base"}}) {
    SCOPED_TRACE(c.stored ? c.stored : "(no key)");
    World::Get().Reset();
    PlayerPrefs::DeleteAll();
    if (c.stored) PlayerPrefs::SetString("handPrefab", c.stored);
    GameManager& g = LoadPlay();
    ASSERT_TRUE(g.handPrefabs);
    EXPECT_EQ(g.handPrefabs->name, c.model);
    EXPECT_EQ(g._HandAnimator.get(), HandController::_insdence->HandAnimator.get());
  }
  EXPECT_TRUE(LoggedContaining("No hand model \"NoSuchHand\""));
}

TEST_F(PlayTest, MoneyTextAndTheTickShowTheStoredTotal) {
  struct Case {
    int total;
    const char* shown;
  };
  const std::vector<Case> cases = {{0, "0"},        {99999, "99999"}, {100000, "100K"}, {123456, "123K"},
                                   {-250, "-250"}, {2147483647, "2147483K"}};
  for (const auto& c : cases) EXPECT_EQ(GameManager::MoneyText(c.total), c.shown) << c.total;

  GameManager& g = LoadPlay();
  for (const auto& c : cases) {
    PlayerPrefs::SetInt("UserTotalMoney", c.total);
    g.currentScore = c.total / 7;
    Frame();
    EXPECT_EQ(TextOf(g.currentTotalMoneyText), c.shown);
    EXPECT_EQ(TextOf(g.currentScoreText), std::to_string(c.total / 7));
  }
}

class NetworkWatchTest : public PlayTest {
 protected:
  // Runs `seconds` of frames with the network on or off; returns whether the tip label
  // was visible on any of them, and the texts it showed.
  bool Run(bool network, double seconds, std::vector<std::string>* texts = nullptr) {
    Network::SetOverride(network);
    bool shown = false;
    const double end = Time::timeAsDouble() + seconds;
    while (Time::timeAsDouble() + 1e-9 < end) {
      Frame();
      GameObject* tip = &gm().TestTipsText->gameObject();
      if (tip->activeSelf()) {
        shown = true;
        if (texts && (texts->empty() || texts->back() != gm().TestTipsText->text))
          texts->push_back(gm().TestTipsText->text);
      }
    }
    return shown;
  }
  const std::string kWarning =
      "WARNING\n It seems that your network is not connected, which will result in the final score will not be "
      "uploaded to the server.";
};

TEST_F(NetworkWatchTest, NoTipWhileTheNetworkStays) {
  LoadPlay();
  EXPECT_FALSE(Run(true, 5.0));
}

TEST_F(NetworkWatchTest, OutagesAddUpOverTheWholeGameAndEveryLaterOneWarnsAtOnce) {
  LoadPlay();
  // 1.5 s without and back: below the 2 s, so nothing on the loss or on the return.
  EXPECT_FALSE(Run(false, 1.5));
  EXPECT_FALSE(Run(true, 1.0));
  // Another 0.6 s: the total passes 2 s about 0.5 s in, and the warning shows.
  std::vector<std::string> texts;
  EXPECT_TRUE(Run(false, 0.6, &texts));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], kWarning);
  EXPECT_FALSE(gm().isWarn);
  EXPECT_NEAR(gm().noNetWorkCount, 2.1, 0.02);
  // Back: the connected tip replaces it.
  texts.clear();
  Run(true, 0.5, &texts);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "The network is connected.");
  EXPECT_TRUE(gm().isWarn);
  // The count is never set back: the next outage warns on its first tick.
  Network::SetOverride(false);
  Frame();
  EXPECT_EQ(gm().TestTipsText->text, kWarning);
}

TEST_F(PlayTest, ASecondTipReplacesTheTextButGoesWithTheFirstTipsThreeSeconds) {
  GameManager& g = LoadPlay();
  GameObject* label = &g.TestTipsText->gameObject();
  const double t0 = Time::timeAsDouble();
  g._GMDisplayTips(g.TestTipsText, "first");
  EXPECT_TRUE(label->activeSelf());
  RunUntil(t0 + 1.0);
  g._GMDisplayTips(g.TestTipsText, "second");
  RunUntil(t0 + 2.9);
  EXPECT_TRUE(label->activeSelf());
  EXPECT_EQ(g.TestTipsText->text, "second");
  RunUntil(t0 + 3.05);
  EXPECT_FALSE(label->activeSelf()) << "the first tip's routine hides the label at 3 s";
  // The boss warning's shorter variant.
  const double t1 = Time::timeAsDouble();
  g._GMDisplayGo(g.BossComeUI);
  EXPECT_TRUE(g.BossComeUI->activeSelf());
  RunUntil(t1 + 1.35);
  EXPECT_TRUE(g.BossComeUI->activeSelf());
  RunUntil(t1 + 1.45);
  EXPECT_FALSE(g.BossComeUI->activeSelf());
}

TEST_F(PlayTest, AFetchReplacesTheSnapshotWithANewListAndLeavesEarlierHoldersTheirs) {
  Seed(Ladder(30, 3000, 50));
  LoadPlay();
  ASSERT_TRUE(RunUntilTrue([] { return GameManager::_userDatasList->size() == 30; }, 3.0));
  const UserDataListPtr held = GameManager::_userDatasList;
  EXPECT_EQ(held->front().userName, "P1");

  // A second board of 12 players; the repeating fetch (every 2 s) now reads it.
  std::filesystem::create_directories(dir_ / "board12");
  lb::ServiceConfig config;
  config.data_dir = dir_ / "board12";
  config.log = [](std::string_view) {};
  lb::Service other(config);
  std::string error;
  ASSERT_TRUE(other.Start(&error)) << error;
  for (int i = 0; i < 12; ++i)
    other.board().Add(lb::Entry{"Q" + std::to_string(i + 1), 900 - i, i, "", 1000 + i}, &error);
  LeaderBoardManager::url = "http://127.0.0.1:" + std::to_string(other.port()) + "/lb/";

  ASSERT_TRUE(RunUntilTrue([] { return GameManager::_userDatasList->size() == 12; }, 2.5));
  EXPECT_EQ(GameManager::_userDatasList->front().userName, "Q1");
  EXPECT_NE(GameManager::_userDatasList.get(), held.get());
  EXPECT_EQ(held->size(), 30u) << "the older snapshot object is left as it was";

  // A failed fetch changes nothing.
  Http::Shutdown();  // let the service stop without waiting on kept-alive connections
  other.Stop();
  const UserDataListPtr before = GameManager::_userDatasList;
  RunUntil(Time::timeAsDouble() + 4.5);
  EXPECT_EQ(GameManager::_userDatasList.get(), before.get());
  EXPECT_TRUE(LoggedContaining("Leaderboard fetch failed"));
}

TEST_F(PlayTest, ATableThatCannotBePlayedToTheEndStopsPlayWithAClearMessage) {
  struct Case {
    const char* name;
    int rows;
    int hugeAt;  // the row whose stack could never be built, or -1
    int loads;   // play scenes loaded one after another, each reading the table again
  };
  for (const Case& c : {Case{"20 rows", 20, -1, 1}, Case{"20 rows read twice", 20, -1, 2},
                        Case{"a stack of 214 million pieces at row 12", 31, 12, 1}}) {
    SCOPED_TRACE(c.name);
    LevelFromJson::gameDataList.clear();
    log_.clear();
    std::filesystem::path data = dir_ / "data";
    std::filesystem::create_directories(data);
    std::string rows = "[";
    for (int i = 0; i < c.rows; ++i)
      rows += std::string(i ? "," : "") + "{\"level\":\"L" + std::to_string(i) +
              "\",\"kCutIntervalMin\":1,\"kCutIntervalMax\":2,\"kReadySpeed\":1,\"kPlayAniRanMin\":0,"
              "\"kPlayAniRanMax\":3,\"passMoney\":" + (i == c.hugeAt ? "2147483647" : "100") + "}";
    rows += "]";
    FILE* f = std::fopen((data / "LevelInfo.json").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(rows.c_str(), f);
    std::fclose(f);
    Application::SetStreamingAssetsPath(data);
    for (int load = 1; load < c.loads; ++load) LoadPlay(19);
    GameManager& g = LoadPlay(c.hugeAt >= 0 ? 0 : 19);
    EXPECT_FALSE(g.tableReady());
    EXPECT_FALSE(g.gameState);
    EXPECT_TRUE(g.moneyList.empty());
    EXPECT_TRUE(LoggedContaining("Play cannot start"));
    if (c.hugeAt >= 0) {
      EXPECT_TRUE(LoggedContaining("element 12: key \"passMoney\" asks for a stack of 214748364 pieces"));
    }
    EXPECT_TRUE(g.TestTipsText->gameObject().activeSelf());
    EXPECT_NE(g.TestTipsText->text.find("level table"), std::string::npos);
    // Nothing moves it on: no row past the table is ever read.
    const int level = g.currentLevel;
    g.CheatingMode();
    g.currentMoney = 100000;
    RunUntil(Time::timeAsDouble() + 3.0);
    EXPECT_EQ(g.currentLevel, level);
    EXPECT_FALSE(g.gameState);
  }
}

TEST_F(PlayTest, SmallOperationsCloseThePressedPanelRunACallbackAfterAStateAndLeaveForTheMenu) {
  GameManager& g = LoadPlay();
  // CloseBtn hides the parent of the control just pressed.
  g.RenameUI->SetActive(true);
  GameObject* card = g.RenameUI->FindChild("Card");
  ASSERT_NE(card, nullptr);
  EventSystem::SetSelectedGameObject(card->FindChild("RenameCommitBtn"));
  g.CloseBtn();
  EXPECT_FALSE(card->activeSelf());
  EventSystem::SetSelectedGameObject(nullptr);
  g.CloseBtn();  // nothing selected: nothing to close

  // AniPlay calls back once, after the length of the state that is current when it starts.
  g.DeskAnimator->Play("NextLevel");
  Frame();
  const float idleLength = g.DeskAnimator->GetCurrentAnimatorStateInfo(0).length;
  ASSERT_GT(idleLength, 1.0f);
  int calls = 0;
  double calledAt = -1.0;
  const double t0 = Time::timeAsDouble();
  g.AniPlay(g.DeskAnimator, "DeskAppear", [&] {
    ++calls;
    calledAt = Time::timeAsDouble();
  });
  RunUntil(t0 + idleLength + 0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(calledAt - t0, idleLength, kStep + 1e-6);

  // The menu: the play scene ends and "01_Start" is loaded.
  g.BackMainUI();
  EXPECT_EQ(g.currentLevel, 0);
  Frame();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "01_Start");
  EXPECT_FALSE(GameManager::_instance);
  EXPECT_EQ(HandController::timeRate, HandController::maxTimerate);
}

}  // namespace
}  // namespace qh::test
