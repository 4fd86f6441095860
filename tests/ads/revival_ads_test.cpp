// The ad facade and wrapper in the real play scene, against the house network: the
// rewarded revival and its failure paths, the single wrapper, interstitials and banners
// on the result boards, and the thread every handler runs on.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "ads/ad_manager.h"
#include "ads/admob_ads.h"
#include "ads/interstitial_pacing.h"
#include "engine/ads/house_network.h"
#include "engine/core/pause.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/play_fixture.h"

namespace qh::test {
namespace {

// The line the game logs when an offered revival comes to nothing. The tests search the log for it
// to learn when the game was really lost, and measure the two-second limit by it.
constexpr const char* kLose = "调用CountdownToRevival 里的 lose";

// Each test loads the play scene with a chosen network behaviour, cuts the hand through CutHand
// and then reads the outcome from the log, the panels and the wrapper.
class RevivalAds : public PlayTest {
 protected:
  // A play scene at `level` whose first loads have answered as `mode` says.
  GameManager& Play(ads::FillMode mode, int level = 5) {
    ads::HouseConfig c;
    c.mode = mode;
    c.loadDelay = 0.3;
    // Longer than the 5 s a test waits to look at a video in progress, and shorter than the 12 s
    // limit used when waiting for one to close by itself.
    c.videoLength = 10.0;
    // Must come before LoadPlay, because the first ad requests go out as the scene loads and have
    // to meet this configuration.
    ads::HouseAds::Configure(c);
    GameManager& g = LoadPlay(level);
    // Outlasts the 0.3 s load delay, so the first answers have arrived when a test gets the scene.
    RunFor(0.5);
    return g;
  }
  // Frames for this long on the run clock (the game clock stands under an ad).
  void RunFor(double seconds) {
    // The 1e-9 in the loop condition absorbs rounding in the summed frame steps, which could
    // otherwise cost one extra frame.
    const double end = Time::unscaledTime() + seconds;
    while (Time::unscaledTime() + 1e-9 < end) Frame();
  }
  // Run-clock seconds until pred holds, or -1 after maxSeconds.
  double SecondsUntil(const std::function<bool()>& pred, double maxSeconds) {
    // The predicate is tried before the first frame, so a state that already holds gives 0.
    // Callers that expect GT 0 therefore also prove that the state did not hold at the start,
    // while GE 0 only rules out the -1 of a timeout.
    const double start = Time::unscaledTime();
    while (!pred()) {
      if (Time::unscaledTime() - start > maxSeconds) return -1.0;
      Frame();
    }
    return Time::unscaledTime() - start;
  }
  // A failed ASSERT leaves only this helper. The calling test records the failure but carries on
  // with its next line.
  void Press(const char* name) {
    std::string error;
    ASSERT_TRUE(PressWhenShown(name, &error)) << error;
  }
  // A lost game can lead to different panels, so the tests ask for any of these four and do not
  // depend on which one is chosen.
  bool AnyBoard() {
    return Active(gm().SettleAccountsLBUI) || Active(gm().SettleAccountsNotLBUI) || Active(gm().UserRegistrationUI) ||
           Active(gm().RenameUI);
  }
  // The text alone is not enough: a hidden tip may still hold its last message, so its object must
  // be active too.
  static bool TipShows(const Ref<Text>& tip, const std::string& text) {
    return tip && Active(Ref<GameObject>(&tip->gameObject())) && TextOf(tip) == text;
  }
  bool TipShows(const std::string& text) { return TipShows(gm().TestTipsText, text); }
  // Reads the wrapper's own tip line, which is a different Text from the game manager's
  // TestTipsText used above.
  bool AdTipShows(const std::string& text) { return TipShows(Ref<Text>(AdmobAds::instance->_TestTips), text); }
  // Cut, wait a little, press the watch control; true when the panel was offered.
  bool CutAndWatch() {
    // False means the cut offered no panel, and then nothing is pressed. Tests assert on the
    // result so that they don't go on to wait for a video that never started.
    CutHand();
    if (!Active(gm().RevivalPanal)) return false;
    RunFor(1.2);
    Press("WatchVideoBtn");
    return true;
  }
};

TEST_F(RevivalAds, AFailedFirstLoadShowsTheTipAndNoRevivalIsOfferedForTheRestOfTheScene) {
  GameManager& g = Play(ads::FillMode::Fail);
  // The log line runs the tip's words straight into the network's reason with no space between, so
  // the expected text must do the same.
  EXPECT_TRUE(Logged("AD can't LoadNo fill: the house network has no ad for this request"));
  EXPECT_TRUE(AdTipShows("AD can't Load"));
  EXPECT_FALSE(g.isADLoad);
  // Many times the 0.3 s load delay, so a retry would have had time to fail and log the line
  // again.
  RunFor(5.0);
  EXPECT_EQ(CountLogged("AD can't LoadNo fill: the house network has no ad for this request"), 1) << "no retry";
  CutHand();
  EXPECT_FALSE(Active(g.RevivalPanal));
  EXPECT_TRUE(AnyBoard());
  g.ReStart();  // a new game in the same scene: still nothing to offer
  // The level is raised again because a cut at level 0 goes straight to a board even with a video
  // loaded. At level 7 the missing ad is what keeps the panel away.
  g.currentLevel = 7;
  Frame();
  CutHand();
  EXPECT_FALSE(Active(g.RevivalPanal));
}

TEST_F(RevivalAds, AVideoWatchedToTheEndRevivesOnceAtTheSameLevelWithTheSameStack) {
  GameManager& g = Play(ads::FillMode::Fill, 6);
  ASSERT_TRUE(g.isADLoad);
  const int score = g.currentScore, money = g.currentMoney;
  const size_t stack = g.moneyList.size();
  ASSERT_TRUE(CutAndWatch());
  Frame();
  ASSERT_TRUE(ads::HouseAds::FullScreenShowing());
  const int countdown = g.countdownTime;
  RunFor(5.0);
  EXPECT_TRUE(Active(g.RevivalPanal)) << "the panel waits under the video";
  EXPECT_EQ(g.countdownTime, countdown) << "the revival countdown stands still under the video";
  // About 5 s of the 10 s video have played, so the rest fits within the 6 s limit.
  EXPECT_GT(SecondsUntil([&] { return !ads::HouseAds::FullScreenShowing(); }, 6.0), 0.0);
  Frame();
  EXPECT_TRUE(Logged("用户获得奖励"));
  EXPECT_TRUE(g.gameState);
  EXPECT_FALSE(Active(g.RevivalPanal));
  EXPECT_EQ(g.countdownTime, 0);
  EXPECT_FALSE(IsScenePaused());
  // Well past the two seconds in which a failed revival ends the game, so a late loss set off by
  // the close would show up here.
  RunFor(10.0);
  EXPECT_FALSE(Logged(kLose)) << "the close after the reward ends nothing";
  EXPECT_FALSE(AnyBoard());
  EXPECT_EQ(g.currentLevel, 6);
  EXPECT_EQ(g.currentScore, score);
  EXPECT_EQ(g.currentMoney, money);
  EXPECT_EQ(g.moneyList.size(), stack);

  // The next video has had ample time to load by now, so the refusal comes from the revival
  // already used and not from a lack of ads.
  CutHand();
  EXPECT_FALSE(Active(g.RevivalPanal)) << "one revival per game";
  EXPECT_TRUE(AnyBoard());
  EXPECT_EQ(CountLogged("用户获得奖励"), 1);
}

TEST_F(RevivalAds, AVideoClosedEarlyEndsTheGameWithinTwoSeconds) {
  GameManager& g = Play(ads::FillMode::Fill);
  ASSERT_TRUE(CutAndWatch());
  // Only 3 s of the 10 s video, so the close comes before any reward is earned.
  RunFor(3.0);
  Press("AdCloseBtn");
  const double ended = SecondsUntil([&] { return Logged(kLose); }, 5.0);
  EXPECT_GE(ended, 0.0);
  // One frame of slack, since the log is looked at only between whole frames.
  EXPECT_LE(ended, 2.0 + kStep);
  EXPECT_FALSE(Logged("用户获得奖励"));
  EXPECT_FALSE(Active(g.RevivalPanal));
  EXPECT_TRUE(AnyBoard());
}

TEST_F(RevivalAds, TheWatchControlWithNoVideoReadyShowsTheTipAndEndsTheGameWithinTwoSeconds) {
  GameManager& g = Play(ads::FillMode::None);
  // The panel is offered on this flag alone, so setting it by hand is the way to reach the watch
  // control without a loaded video.
  g.isADLoad = true;  // believed ready, but nothing ever loaded
  CutHand();
  ASSERT_TRUE(Active(g.RevivalPanal));
  RunFor(0.7);
  Press("WatchVideoBtn");
  EXPECT_TRUE(Logged("Showing RewardedVideo ad"));
  EXPECT_TRUE(Logged("Rewarded video ad not loaded"));
  EXPECT_TRUE(AdTipShows("Rewarded video ad not loaded"));
  EXPECT_FALSE(Active(g.RevivalPanal));
  EXPECT_EQ(g.countdownTime, 0);
  EXPECT_FALSE(ads::HouseAds::FullScreenShowing());
  const double ended = SecondsUntil([&] { return Logged(kLose); }, 5.0);
  EXPECT_GE(ended, 0.0);
  EXPECT_LE(ended, 2.0 + kStep);
  EXPECT_TRUE(AnyBoard());
}

TEST_F(RevivalAds, AfterAShowTheNextVideoLoadsAtOnceAndIsADLoadStaysTrue) {
  GameManager& g = Play(ads::FillMode::Fill);
  ASSERT_TRUE(CutAndWatch());
  ASSERT_GT(SecondsUntil([&] { return Logged("HandleRewardedAdClosed event received"); }, 12.0), 0.0);
  AdmobAds& w = *AdmobAds::instance;
  // Read in the frame of the close: the reload needs 0.3 s, so it can't be ready yet. The 0.4 s
  // run below lets it finish, and the second "AD Loaded" is its answer.
  EXPECT_FALSE(w.rewardedLoaded()) << "a new video, still loading";
  EXPECT_TRUE(g.isADLoad);
  RunFor(0.4);
  EXPECT_TRUE(w.rewardedLoaded());
  EXPECT_EQ(CountLogged("AD Loaded"), 2);
  EXPECT_TRUE(g.isADLoad);
}

TEST_F(RevivalAds, AFailedReloadAfterACloseKeepsIsADLoadAndTheNextAttemptEndsNotLoaded) {
  GameManager& g = Play(ads::FillMode::Fill);
  ASSERT_TRUE(CutAndWatch());
  RunFor(2.0);
  // Has to happen before the close, because the close is what requests the next video.
  ads::HouseAds::SetMode(ads::FillMode::Fail);  // the network stops filling
  Press("AdCloseBtn");
  ASSERT_GT(SecondsUntil([&] { return Logged(kLose); }, 5.0), 0.0);
  RunFor(1.0);
  EXPECT_TRUE(g.isADLoad) << "the reload has no failure handler";
  EXPECT_FALSE(Logged("AD can't LoadNo fill: the house network has no ad for this request"));
  EXPECT_FALSE(AdmobAds::instance->rewardedLoaded());

  g.ReStart();
  g.currentLevel = 5;
  Frame();
  CutHand();
  ASSERT_TRUE(Active(g.RevivalPanal)) << "offered on the stale flag";
  Press("WatchVideoBtn");
  EXPECT_TRUE(Logged("Rewarded video ad not loaded"));
  // The first game already logged this line once, so a plain Logged would hold at once. The second
  // occurrence belongs to this game.
  const double ended = SecondsUntil([&] { return CountLogged(kLose) == 2; }, 5.0);
  EXPECT_GE(ended, 0.0);
  EXPECT_LE(ended, 2.0 + kStep);
}

TEST_F(RevivalAds, ASecondWrapperDestroysItsOwnObjectAndLeavesTheFirst) {
  Play(ads::FillMode::Fill);
  AdmobAds* first = AdmobAds::instance.get();
  ASSERT_NE(first, nullptr);
  Ref<GameObject> second = CreateGameObject("AdmobAds2");
  second->AddComponent<AdmobAds>();
  Frame();
  // The handle itself reads as false once its object is destroyed, so no search by name is needed.
  EXPECT_FALSE(second) << "destroyed";
  EXPECT_EQ(AdmobAds::instance.get(), first);
  EXPECT_TRUE(Find("AdmobAds"));
}

TEST_F(RevivalAds, AnswersForAWrapperWhoseSceneIsGoneAreDropped) {
  // Configured by hand because Play would wait until the first answers were in, and here the scene
  // must be left while they are still pending.
  ads::HouseConfig c;
  c.mode = ads::FillMode::Fill;
  c.loadDelay = 0.3;
  ads::HouseAds::Configure(c);
  LoadPlay(5);  // the first loads are on their way
  ASSERT_FALSE(Logged("AD Loaded"));
  gm().BackMainUI();
  Frame();
  ASSERT_FALSE(AdmobAds::instance);
  // The answers fall due 0.3 s after the requests, so they arrive during this run with no wrapper
  // left to take them.
  RunFor(1.0);
  EXPECT_FALSE(Logged("AD Loaded"));
  EXPECT_FALSE(Logged("Ad Loaded"));
  EXPECT_FALSE(LoggedContaining("NullReference"));
}

TEST_F(RevivalAds, PlayAgainWithNoInterstitialLoadedJustStartsTheNewGame) {
  GameManager& g = Play(ads::FillMode::None, 0);
  CutHand();
  ASSERT_TRUE(Active(g.SettleAccountsNotLBUI) || Active(g.SettleAccountsLBUI));
  // Either result board is accepted, and each has its own restart button.
  Press(Active(g.SettleAccountsNotLBUI) ? "NotLBReStartBtn" : "LBReStartBtn");
  EXPECT_FALSE(Logged("Showing Interstital ad"));
  Frame();
  EXPECT_FALSE(ads::HouseAds::FullScreenShowing());
  EXPECT_FALSE(IsScenePaused());
  EXPECT_TRUE(g.gameState);
}

TEST_F(RevivalAds, PlayAgainShowsTheInterstitialAndItsCloseRequestsTheNext) {
  // Two earlier games of this start; this one is played past the shortest length.
  InterstitialPacing::ThisRun() = {};
  // The pacing record is shared by the whole process, so it was cleared first. With two games of
  // 60 s on it, this one becomes the third, the earliest that can bring an interstitial.
  InterstitialPacing::ThisRun().GameEnded(60.0);
  InterstitialPacing::ThisRun().GameEnded(60.0);
  GameManager& g = Play(ads::FillMode::Fill, 0);
  ASSERT_TRUE(AdmobAds::instance->interstitial->IsLoaded());
  // Played for the minimum length, because a shorter game would get no ad however many came before
  // it.
  RunFor(InterstitialPacing::kShortestGameSeconds);
  ASSERT_TRUE(g.gameState) << "an idle hand is not cut";
  CutHand();
  ASSERT_TRUE(Active(g.SettleAccountsNotLBUI));
  Press("NotLBReStartBtn");
  Frame();
  EXPECT_TRUE(ads::HouseAds::FullScreenShowing());
  EXPECT_TRUE(IsScenePaused()) << "the new game waits under the ad";
  EXPECT_TRUE(Logged("HandleAdOpened event received"));
  RunFor(1.1);
  Press("AdCloseBtn");
  Frame();
  EXPECT_TRUE(Logged("Ad Closed"));
  EXPECT_FALSE(IsScenePaused());
  EXPECT_FALSE(AdmobAds::instance->interstitial->IsLoaded()) << "the next one is loading";
  RunFor(0.4);
  EXPECT_TRUE(AdmobAds::instance->interstitial->IsLoaded());
  EXPECT_TRUE(g.gameState);
}

// A short game, and the first games of a start, end with no interstitial though one is
// loaded; the ad-failure tip stands clear of the score and the stack.
TEST_F(RevivalAds, AShortGameEndsWithNoInterstitial) {
  InterstitialPacing::ThisRun() = {};
  // Four games of 60 s give more games and play time than the pacing asks for, which leaves the
  // shortness of this game as the only reason to withhold the ad.
  for (int i = 0; i < 4; ++i) InterstitialPacing::ThisRun().GameEnded(60.0);
  GameManager& g = Play(ads::FillMode::Fill, 0);
  ASSERT_TRUE(AdmobAds::instance->interstitial->IsLoaded());
  CutHand();
  ASSERT_TRUE(Active(g.SettleAccountsNotLBUI));
  Press("NotLBReStartBtn");
  Frame();
  EXPECT_FALSE(ads::HouseAds::FullScreenShowing()) << "a game of a second earns no ad";
  EXPECT_TRUE(g.gameState);
}

TEST_F(RevivalAds, TheAdFailureTipIsASmallLineClearOfTheScoreAndTheStack) {
  GameManager& g = Play(ads::FillMode::Fail, 0);
  ASSERT_TRUE(AdTipShows("AD can't Load"));
  EXPECT_FALSE(Active(Ref<GameObject>(&g.TestTipsText->gameObject()))) << "the big tip pill stays for play's own tips";
  const UIRect tip = AdmobAds::instance->_TestTips->gameObject().GetComponent<RectTransform>()->CanvasRect();
  const UIRect pill = Find("TotalMoney")->GetComponent<RectTransform>()->CanvasRect();
  EXPECT_LE(tip.height, 30.0f);
  // Canvas y grows downward, so a top edge at or beyond the pill's yMax lies beneath it.
  EXPECT_GE(tip.y, pill.yMax()) << "under the money pill";
  EXPECT_LE(tip.xMax(), pill.xMax() + 4.0f) << "in the pill's column, left of the centred score";
  Camera* camera = Find("Main Camera")->GetComponent<Camera>();
  const glm::vec3 stack = camera->WorldToScreenPoint(Find("MoneyManager")->transform.position());
  EXPECT_LT(tip.yMax(), 960.0f - stack.y - 60.0f) << "well above the stack";
}

// The banner keeps off a board while a name panel is over it.
TEST_F(RevivalAds, NoBannerWhileTheRenamePanelIsUp) {
  GameManager& g = Play(ads::FillMode::Fill, 0);
  CutHand();
  ASSERT_TRUE(Active(g.SettleAccountsNotLBUI));
  // Longer than the 0.3 s load delay, so the banner has time to load and appear.
  RunFor(0.4);
  ASSERT_TRUE(Find("HouseAdBanner"));
  // The result board stays active underneath, so the banner must react to the panel itself and not
  // to the board closing.
  g.RenameUI->SetActive(true);
  RunFor(0.4);
  EXPECT_FALSE(Find("HouseAdBanner"));
  g.RenameUI->SetActive(false);
  RunFor(0.4);
  EXPECT_TRUE(Find("HouseAdBanner")) << "back when the panel goes";
}

TEST_F(RevivalAds, TheBannerStandsWithTheResultBoardBelowTheHandAndGoesWithIt) {
  GameManager& g = Play(ads::FillMode::Fill, 0);
  EXPECT_FALSE(Find("HouseAdBanner")) << "no banner during play";
  CutHand();
  ASSERT_TRUE(Active(g.SettleAccountsNotLBUI));
  EXPECT_TRUE(Logged("Showing banner ad"));
  RunFor(0.4);
  GameObject* banner = Find("HouseAdBanner");
  ASSERT_TRUE(banner);
  const UIRect strip = banner->GetComponent<RectTransform>()->CanvasRect();
  // The canvas is 960 high, so the strip ends exactly at its bottom edge.
  EXPECT_FLOAT_EQ(strip.yMax(), 960.0f);
  Camera* camera = Find("Main Camera")->GetComponent<Camera>();
  const glm::vec3 hand = camera->WorldToScreenPoint(HandController::_insdence->gameObject().transform.position());
  EXPECT_LT(hand.y, strip.y) << "the hand is above the strip";
  Press("NotLBReStartBtn");
  RunFor(1.1);
  // The pacing record isn't cleared in this test, so whether an interstitial comes up depends on
  // the games before it. If one does, it is closed first.
  if (ads::HouseAds::FullScreenShowing()) Press("AdCloseBtn");
  Frame();
  EXPECT_FALSE(Find("HouseAdBanner")) << "hidden with the board";
}

TEST_F(RevivalAds, EveryHandlerRunsOnTheMainThreadThoughTheNetworkRaisesItOnItsWorker) {
  const auto mainThread = std::this_thread::get_id();
  // Guards raisedOn, which the observer fills from the network's worker thread while the test runs
  // on the main one.
  std::mutex m;
  std::vector<std::thread::id> raisedOn;
  // Installed before Play so that the answers to the first loads are recorded as well.
  ads::HouseAds::SetRaiseObserver([&](std::string_view) {
    std::lock_guard lock(m);
    raisedOn.push_back(std::this_thread::get_id());
  });
  const std::vector<std::string> handlerLines = {"AD Loaded", "Ad Loaded", "HandleRewardedAdOpening event received",
                                                 "用户获得奖励", "HandleRewardedAdClosed event received"};
  std::vector<std::pair<std::string, std::thread::id>> handled;
  const int listener = Debug::AddListener([&](std::string_view line) {
    for (const auto& l : handlerLines)
      if (line == l) handled.emplace_back(l, std::this_thread::get_id());
  });
  Play(ads::FillMode::Fill);
  ASSERT_TRUE(CutAndWatch());
  SecondsUntil([&] { return Logged("HandleRewardedAdClosed event received"); }, 12.0);
  // Lets the reload that follows the close answer too, while the listener is still attached.
  RunFor(0.5);
  // Both callbacks refer to locals of this test, so they are detached before the results are read.
  Debug::RemoveListener(listener);
  ads::HouseAds::SetRaiseObserver(nullptr);
  // At least five and not exactly five, because the reload can log "AD Loaded" a second time.
  ASSERT_GE(handled.size(), 5u);
  for (const auto& [line, id] : handled) EXPECT_EQ(id, mainThread) << line;
  std::lock_guard lock(m);
  // Without this check an observer that was never called would let the loop below pass with
  // nothing compared.
  ASSERT_FALSE(raisedOn.empty());
  for (auto id : raisedOn) EXPECT_NE(id, mainThread);
}

}  // namespace
}  // namespace qh::test
