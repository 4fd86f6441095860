// The house network: when and how loads answer, what a show does to the scene, the order
// of events, the threads they cross, and what a released ad object leaves behind.
#include <gtest/gtest.h>

#include <thread>

#include "engine/ads/ad_objects.h"
#include "engine/ads/house_network.h"
#include "engine/core/behaviour.h"
#include "engine/core/pause.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine_fixture.h"

namespace qh::test {
namespace {

using namespace qh::ads;

// Counts its own updates, so a test can tell whether the scene ran while an ad was on screen.
class Counter : public Behaviour {
  QH_TYPE(Counter)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

// Each test starts with a network that fills every load and ends with it reset. Handlers append to
// the shared events list without a lock, which holds only because they run on the main thread.
class HouseAdsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Configure(FillMode::Fill);
    Frame();
  }
  void TearDown() override {
    // An observer may hold references to one test's locals, so it is removed before the reset and
    // cannot be called in a later test.
    HouseAds::SetRaiseObserver(nullptr);
    HouseAds::Reset();
    EngineTest::TearDown();
  }
  // Builds a fresh config on each call, so a setting not named here goes back to its default. The
  // waits in the tests are fitted to the 0.3 s load delay and the 4 s video; change these and the
  // waits must follow.
  static void Configure(FillMode mode, double fillRate = 0.9, std::uint64_t seed = 1) {
    HouseConfig c;
    c.mode = mode;
    c.fillRate = fillRate;
    c.loadDelay = 0.3;
    c.videoLength = 4.0;
    c.seed = seed;
    HouseAds::Configure(c);
  }
  // Every event of a rewarded ad, in order, as "name" or "name:message".
  void Record(RewardedAd& ad) {
    ad.OnAdLoaded += [this](const void*, const AdEventArgs&) { events.push_back("loaded"); };
    ad.OnAdFailedToLoad += [this](const void*, const AdErrorEventArgs& e) { events.push_back("failed:" + e.Message); };
    ad.OnAdOpening += [this](const void*, const AdEventArgs&) { events.push_back("opening"); };
    ad.OnAdFailedToShow += [this](const void*, const AdErrorEventArgs& e) { events.push_back("notshown:" + e.Message); };
    ad.OnUserEarnedReward += [this](const void*, const Reward&) { events.push_back("reward"); };
    ad.OnAdClosed += [this](const void*, const AdEventArgs&) { events.push_back("closed"); };
  }
  // Returns an ad ready to show. 0.35 s is just past the load delay, and the list is then cleared
  // so that a test sees only what its show raises. The check is an EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  std::unique_ptr<RewardedAd> LoadedVideo() {
    auto ad = std::make_unique<RewardedAd>("house-rewarded");
    Record(*ad);
    ad->LoadAd(AdRequest::Default());
    RunUntil(Time::unscaledTime() + 0.35);
    EXPECT_TRUE(ad->IsLoaded());
    events.clear();
    return ad;
  }
  static std::string Countdown() {
    GameObject* label = Find("AdCountdownText");
    return label ? label->GetComponent<Text>()->text : "<none>";
  }
  // The button must already be on screen; an interstitial has none during its first second. A
  // failed ASSERT leaves only this helper, not the calling test.
  static void PressClose() {
    std::string error;
    ASSERT_TRUE(UISystem::Press("AdCloseBtn", &error)) << error;
  }
  std::vector<std::string> events;
};

TEST_F(HouseAdsTest, ALoadAnswersAfterItsDelayAsTheModeSays) {
  struct Case {
    const char* what;
    FillMode mode;
    double fillRate;
    // The rate counts only in Rate mode: Fill answers with an ad at 0.0 and Fail refuses at 1.0.
    std::string unit;
    std::vector<std::string> expected;
    bool loaded;
  };
  const std::string noFill = "failed:No fill: the house network has no ad for this request";
  const Case cases[] = {
      {"fill", FillMode::Fill, 0.0, "house-rewarded", {"loaded"}, true},
      {"fail", FillMode::Fail, 1.0, "house-rewarded", {noFill}, false},
      {"none never answers", FillMode::None, 1.0, "house-rewarded", {}, false},
      {"a full rate", FillMode::Rate, 1.0, "house-rewarded", {"loaded"}, true},
      {"an empty rate", FillMode::Rate, 0.0, "house-rewarded", {noFill}, false},
      {"a unit of another network", FillMode::Fill, 1.0, "ca-app-pub-0000/1111",
       {"failed:Ad unit 'ca-app-pub-0000/1111' is not served by the house network"}, false},
  };
  for (const Case& c : cases) {
    Configure(c.mode, c.fillRate);
    events.clear();
    RewardedAd ad(c.unit);
    Record(ad);
    const double asked = Time::unscaledTime();
    ad.LoadAd(AdRequest::Default());
    // 0.28 s is just short of the 0.3 s delay, so an early answer shows here. The run to 2 s then
    // leaves ample time for an answer that should never come.
    RunUntil(asked + 0.28);
    EXPECT_TRUE(events.empty()) << c.what << ": answered before the delay";
    RunUntil(asked + 2.0);
    EXPECT_EQ(events, c.expected) << c.what;
    EXPECT_EQ(ad.IsLoaded(), c.loaded) << c.what;
  }
}

TEST_F(HouseAdsTest, TheFillRateIsDrawnFromTheNetworksOwnSeededSource) {
  // Gives one letter per load, F for filled. Each load is answered before the next is asked, 0.32
  // s against a 0.3 s delay, so the draws keep the order of the loads. Configuring again with the
  // same seed restarts the sequence.
  auto pattern = [this](std::uint64_t seed) {
    Configure(FillMode::Rate, 0.5, seed);
    std::string out;
    for (int i = 0; i < 24; ++i) {
      RewardedAd ad("house-rewarded");
      ad.LoadAd(AdRequest::Default());
      RunUntil(Time::unscaledTime() + 0.32);
      out += ad.IsLoaded() ? 'F' : '-';
    }
    return out;
  };
  Random::SeedAll(99);
  const std::string first = pattern(7);
  const std::uint32_t playNext = Random::Play().NextU32();
  Random::SeedAll(99);
  EXPECT_EQ(pattern(7), first) << "the same seed fills the same loads";
  EXPECT_EQ(Random::Play().NextU32(), playNext) << "play's random source is untouched";
  // A pattern of one repeated letter would also match itself, so both outcomes must occur. At a
  // rate of 0.5 over 24 loads that is all but certain.
  EXPECT_NE(first.find('F'), std::string::npos);
  EXPECT_NE(first.find('-'), std::string::npos);
}

TEST_F(HouseAdsTest, EventsAreRaisedOnTheWorkerAndHandledOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  // Guards raisedOn, which the observer fills from the worker thread while the test runs on the
  // main one; the reads at the end take the same lock.
  std::mutex m;
  std::vector<std::thread::id> raisedOn;
  HouseAds::SetRaiseObserver([&](std::string_view) {
    std::lock_guard lock(m);
    raisedOn.push_back(std::this_thread::get_id());
  });
  std::vector<std::thread::id> handledOn;
  bool initialised = false;
  MobileAds::Initialize([&](const InitializationStatus& s) {
    initialised = s.ready;
    handledOn.push_back(std::this_thread::get_id());
  });
  auto ad = std::make_unique<RewardedAd>("house-rewarded");
  // The second parameter is generic because the reward event passes a Reward where the others pass
  // AdEventArgs.
  auto note = [&](const void* sender, auto&&) {
    EXPECT_EQ(sender, ad.get());
    handledOn.push_back(std::this_thread::get_id());
  };
  ad->OnAdLoaded += note;
  ad->OnAdOpening += note;
  ad->OnUserEarnedReward += note;
  ad->OnAdClosed += note;
  ad->LoadAd(AdRequest::Default());
  // These are points on the clock, not durations. The load is answered by about 0.3, and a 4 s
  // video shown at 0.5 ends near 4.5, well before 6.
  RunUntil(0.5);
  ad->Show();
  RunUntil(6.0);
  EXPECT_TRUE(initialised);
  // Five handled calls are the initialise callback and four ad events. The observer sees only the
  // four ad events.
  ASSERT_EQ(handledOn.size(), 5u);
  for (auto id : handledOn) EXPECT_EQ(id, mainThread);
  std::lock_guard lock(m);
  ASSERT_EQ(raisedOn.size(), 4u);
  for (auto id : raisedOn) EXPECT_NE(id, mainThread);
}

TEST_F(HouseAdsTest, AVideoWatchedToTheEndPaysOutThenClosesWhileTheSceneStandsStill) {
  auto* counter = CreateGameObject("Counter")->AddComponent<Counter>();
  auto ad = LoadedVideo();
  const double gameAt = Time::timeAsDouble();
  const int updates = counter->updates;
  ad->Show();
  EXPECT_FALSE(ad->IsLoaded()) << "a video shows once";
  // Show only queues the opening event; its handler runs in the next frame.
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"opening"}));
  EXPECT_TRUE(IsScenePaused());
  EXPECT_EQ(Countdown(), "Reward in 4 s");
  RunUntil(Time::unscaledTime() + 2.5);
  // The countdown rounds up: about 2.52 s have passed, so 1.48 s remain and the label says 2.
  EXPECT_EQ(Countdown(), "Reward in 2 s");
  EXPECT_TRUE(Find("AdCloseBtn")) << "a video can always be closed";
  // Works back to the moment of Show by taking off the 2.5 s run and the single frame before it.
  const double shownAt = Time::unscaledTime() - 2.5 - 1.0 / 60.0;
  while (HouseAds::FullScreenShowing() && Time::unscaledTime() < shownAt + 10.0) Frame();
  EXPECT_NEAR(Time::unscaledTime() - shownAt, 4.0, 1.5 / 60.0) << "the video's length";
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "reward", "closed"}));
  Frame(2);
  EXPECT_FALSE(Find("HouseAdVideo"));
  EXPECT_FALSE(IsScenePaused());
  // Only the two frames run after the close may move the game clock; the frames with the video up
  // add nothing.
  EXPECT_NEAR(Time::timeAsDouble() - gameAt, 2.0 / 60.0, 1e-6) << "the game clock stood during the video";
  // Allows a few updates around the show and after the close. A scene that kept running would add
  // about 240 in 4 s.
  EXPECT_LE(counter->updates, updates + 3);
}

TEST_F(HouseAdsTest, AVideoClosedEarlyPaysNothing) {
  auto ad = LoadedVideo();
  ad->Show();
  RunUntil(Time::unscaledTime() + 1.0);
  PressClose();
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
  // Runs past the 4 s mark, where a reward still pending from the closed video would arrive.
  RunUntil(Time::unscaledTime() + 5.0);
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
  EXPECT_FALSE(IsScenePaused());
}

TEST_F(HouseAdsTest, AShowThatCannotHappenFailsWithAMessage) {
  struct Case {
    const char* what;
    bool load;
    int shows;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"nothing loaded", false, 1, {"notshown:The ad has not loaded yet"}},
      {"shown twice: the second finds it spent", true, 2, {"opening", "notshown:The ad has not loaded yet"}},
  };
  for (const Case& c : cases) {
    events.clear();
    std::unique_ptr<RewardedAd> ad;
    if (c.load) {
      ad = LoadedVideo();
    } else {
      ad = std::make_unique<RewardedAd>("house-rewarded");
      Record(*ad);
    }
    // No frame runs between the shows. The first spends the ad at once, so the second fails even
    // though the opening event has not been handled yet.
    for (int i = 0; i < c.shows; ++i) ad->Show();
    Frame();
    EXPECT_EQ(events, c.expected) << c.what;
    ad.reset();  // releasing a showing ad takes it down and lets the scene run
    Frame();
    EXPECT_FALSE(IsScenePaused()) << c.what;
    EXPECT_FALSE(HouseAds::FullScreenShowing()) << c.what;
  }
}

TEST_F(HouseAdsTest, EventsStillQueuedForAReleasedAdAreDropped) {
  int heard = 0;
  {
    RewardedAd ad("house-rewarded");
    ad.OnAdLoaded += [&](const void*, const AdEventArgs&) { ++heard; };
    ad.LoadAd(AdRequest::Default());
    // Stops at 0.1 s, inside the load delay, so the answer is still pending when the ad goes out
    // of scope.
    RunUntil(0.1);
  }  // released before its answer
  auto shown = LoadedVideo();
  shown->OnAdOpening += [&](const void*, const AdEventArgs&) { ++heard; };
  shown->Show();  // opening is on its way
  // Released before any frame has run, so the queued opening event has no ad left to reach.
  shown.reset();
  RunUntil(Time::unscaledTime() + 1.0);
  EXPECT_EQ(heard, 0);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(IsScenePaused());

  // A new load of the same object: only the latest answer counts.
  auto again = std::make_unique<RewardedAd>("house-rewarded");
  Record(*again);
  again->LoadAd(AdRequest::Default());
  Frame(5);
  // Asked five frames after the first, about 0.08 s, while that load is still waiting. If both
  // answers counted, the list would hold "loaded" twice.
  again->LoadAd(AdRequest::Default());
  RunUntil(Time::unscaledTime() + 1.0);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));
}

TEST_F(HouseAdsTest, AnInterstitialCanBeClosedAfterASecondAndClickedThrough) {
  InterstitialAd ad("house-interstitial");
  std::vector<std::string> seen;
  ad.OnAdLoaded += [&](const void*, const AdEventArgs&) { seen.push_back("loaded"); };
  ad.OnAdOpening += [&](const void*, const AdEventArgs&) { seen.push_back("opened"); };
  ad.OnAdClosed += [&](const void*, const AdEventArgs&) { seen.push_back("closed"); };
  ad.OnAdLeavingApplication += [&](const void*, const AdEventArgs&) { seen.push_back("leaving"); };
  ad.Show();  // not loaded: nothing at all
  Frame();
  EXPECT_FALSE(HouseAds::FullScreenShowing());
  ad.LoadAd(AdRequest::Default());
  RunUntil(0.5);
  ad.Show();
  Frame();
  EXPECT_TRUE(IsScenePaused());
  EXPECT_FALSE(Find("AdCloseBtn")) << "no close control in the first second";
  std::string error;
  // Clicking the creative raises the leaving event but keeps the ad up, so the close still has to
  // be pressed.
  ASSERT_TRUE(UISystem::Press("Creative", &error)) << error;
  RunUntil(Time::unscaledTime() + 1.0);
  EXPECT_TRUE(Find("AdCloseBtn"));
  PressClose();
  Frame(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opened", "leaving", "closed"}));
  EXPECT_FALSE(IsScenePaused());
}

TEST_F(HouseAdsTest, ABannerSitsOnTheBottomEdgeInsideTheSafeAreaUntilHidden) {
  // Changes one field of the current config, which keeps the fill mode and load delay from SetUp.
  HouseConfig c = HouseAds::Config();
  c.safeAreaBottom = 24.0f;
  HouseAds::Configure(c);
  auto banner = std::make_unique<BannerView>("house-banner", AdSize::Banner, AdPosition::Bottom);
  int loaded = 0;
  banner->OnAdLoaded += [&](const void*, const AdEventArgs&) { ++loaded; };
  banner->LoadAd(AdRequest::Default());
  Frame();
  EXPECT_FALSE(Find("HouseAdBanner"));
  RunUntil(0.5);
  EXPECT_EQ(loaded, 1);
  GameObject* strip = Find("HouseAdBanner");
  ASSERT_TRUE(strip);
  const UIRect r = strip->GetComponent<RectTransform>()->CanvasRect();
  EXPECT_FLOAT_EQ(r.width, 540.0f);
  // The canvas is 960 high with y growing downward, so the strip's lower edge lies at 960 - 24 =
  // 936.
  EXPECT_FLOAT_EQ(r.y + r.height, 960.0f - 24.0f) << "its bottom edge is the safe area's";
  EXPECT_LE(r.height, 90.0f);
  EXPECT_FALSE(IsScenePaused()) << "a banner does not stop play";
  // Hide and Show take effect at once, with no frame between call and check; the release below is
  // checked after a frame.
  banner->Hide();
  EXPECT_FALSE(Find("HouseAdBanner"));
  banner->Show();
  EXPECT_TRUE(Find("HouseAdBanner"));
  banner.reset();
  Frame();
  EXPECT_FALSE(Find("HouseAdBanner"));
}

}  // namespace
}  // namespace qh::test
