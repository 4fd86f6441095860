/*
 * Owns one banner, one interstitial and one rewarded ad, and turns their events into game state.
 * The rewarded ad is the one that affects play: its load events set the game's isADLoad, its
 * reward event calls GetReward, and its close hides the revival panel, zeroes countdownTime and
 * loads a replacement. An interstitial is also replaced on close. Callers come in through the
 * static instance set in Awake, and the handlers that touch the game need GameManager::_instance
 * to be set.
 */
#include "ads/admob_ads.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/game_manager.h"

// The ad units are build settings (CMakeLists.txt).

using qh::Debug::Log;
namespace ads = qh::ads;

AdmobAds::AdmobAds()
    : bannerAdId(QH_AD_UNIT_BANNER), InterstitialAdId(QH_AD_UNIT_INTERSTITIAL), rewarded_Ad_ID(QH_AD_UNIT_REWARDED) {}

void AdmobAds::Awake() {
  // A second copy removes its whole game object and leaves instance on the first, so the ads
  // already held there stay in use.
  if (instance && instance.get() != this) {
    qh::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void AdmobAds::Start() {
  // The status is ignored: nothing here waits for initialization to finish.
  ads::MobileAds::Initialize([](const ads::InitializationStatus&) {});
}

void AdmobAds::OnDestroy() {
  // Released with the scene: whatever they still show goes, their queued events are dropped.
  bannerAd.reset();
  interstitial.reset();
  rewardedAd.reset();
}

void AdmobAds::loadRewardVideo() {
  // Assigning releases the rewarded ad held before, loaded or not, so there is one at most.
  rewardedAd = std::make_unique<ads::RewardedAd>(rewarded_Ad_ID);
  // Handlers are attached before LoadAd so that no event of the load is missed. They capture this,
  // so the ads must not outlive the component; OnDestroy releases them.
  rewardedAd->OnAdLoaded += [this](const void* s, const ads::AdEventArgs& a) { HandleRewardedAdLoaded(s, a); };
  rewardedAd->OnAdFailedToLoad += [this](const void* s, const ads::AdErrorEventArgs& a) { HandleRewardedAdFailedToLoad(s, a); };
  rewardedAd->OnAdOpening += [this](const void* s, const ads::AdEventArgs& a) { HandleRewardedAdOpening(s, a); };
  rewardedAd->OnAdFailedToShow += [this](const void* s, const ads::AdErrorEventArgs& a) { HandleRewardedAdFailedToShow(s, a); };
  rewardedAd->OnUserEarnedReward += [this](const void* s, const ads::Reward& a) { HandleUserEarnedReward(s, a); };
  rewardedAd->OnAdClosed += [this](const void* s, const ads::AdEventArgs& a) { HandleRewardedAdClosed(s, a); };
  rewardedAd->LoadAd(ads::AdRequest::Default());
}

// Refills the rewarded slot after an ad has closed, so the next one is already loading when the
// player needs it.
void AdmobAds::CreateAndLoadRewardedAd() {
  rewardedAd = std::make_unique<ads::RewardedAd>(rewarded_Ad_ID);
  rewardedAd->OnAdLoaded += [this](const void* s, const ads::AdEventArgs& a) { HandleRewardedAdLoaded(s, a); };
  rewardedAd->OnUserEarnedReward += [this](const void* s, const ads::Reward& a) { HandleUserEarnedReward(s, a); };
  rewardedAd->OnAdClosed += [this](const void* s, const ads::AdEventArgs& a) { HandleRewardedAdClosed(s, a); };
  rewardedAd->LoadAd(ads::AdRequest::Default());
}

void AdmobAds::showVideoAd() {
  // On a successful show the method returns with the revival panel untouched;
  // HandleRewardedAdClosed hides it later.
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
    return;
  }
  Log("Rewarded video ad not loaded");
  GameManager& gm = *GameManager::_instance;
  gm._GMDisplayTips(_TestTips, "Rewarded video ad not loaded");
  // With no ad to show, no close event will come, so the panel and countdown are put here into the
  // state that event would leave.
  if (gm.RevivalPanal) gm.RevivalPanal->SetActive(false);
  gm.countdownTime = 0;
}

void AdmobAds::requestInterstital() {
  // An interstitial that has been shown is not reused: each request builds a new object and
  // releases the old one.
  interstitial = std::make_unique<ads::InterstitialAd>(InterstitialAdId);
  interstitial->OnAdLoaded += [this](const void* s, const ads::AdEventArgs& a) { HandleOnAdLoaded(s, a); };
  interstitial->OnAdFailedToLoad += [this](const void* s, const ads::AdErrorEventArgs& a) { HandleOnAdFailedToLoad(s, a); };
  interstitial->OnAdOpening += [this](const void* s, const ads::AdEventArgs& a) { HandleOnAdOpened(s, a); };
  interstitial->OnAdClosed += [this](const void* s, const ads::AdEventArgs& a) { HandleOnAdClosed(s, a); };
  interstitial->OnAdLeavingApplication += [this](const void* s, const ads::AdEventArgs& a) {
    HandleOnAdLeavingApplication(s, a);
  };
  interstitial->LoadAd(ads::AdRequest::Default());
}

void AdmobAds::ShowInterstitialAd() {
  // Without a loaded ad the call does nothing, and unlike showVideoAd it shows no tip.
  if (interstitial && interstitial->IsLoaded()) interstitial->Show();
}

void AdmobAds::reqBannerAd() {
  // Each call builds a new banner and releases the previous one; it is the only ad here with no
  // separate show step.
  bannerAd = std::make_unique<ads::BannerView>(bannerAdId, ads::AdSize::Banner, ads::AdPosition::Bottom);
  bannerAd->OnAdLoaded += [this](const void* s, const ads::AdEventArgs& a) { HandleOnAdLoaded(s, a); };
  bannerAd->OnAdFailedToLoad += [this](const void* s, const ads::AdErrorEventArgs& a) { HandleOnAdFailedToLoad(s, a); };
  bannerAd->LoadAd(ads::AdRequest::Default());
}

void AdmobAds::hideBanner() {
  // The banner is hidden but kept, so Dump still reports it as requested.
  if (bannerAd) bannerAd->Hide();
}

void AdmobAds::HandleRewardedAdLoaded(const void*, const ads::AdEventArgs&) {
  Log("AD Loaded");
  GameManager& gm = *GameManager::_instance;
  // HandController reads this flag when the hand is cut: if true, and its revival and level
  // conditions hold, it opens the revival panel; if false, it goes straight to Lose().
  gm.isADLoad = true;
  Log(std::string("isADLoad: ") + (gm.isADLoad ? "True" : "False"));
}

void AdmobAds::HandleRewardedAdFailedToLoad(const void*, const ads::AdErrorEventArgs& args) {
  Log("AD can't Load" + args.Message);
  GameManager& gm = *GameManager::_instance;
  gm._GMDisplayTips(_TestTips, "AD can't Load");
  gm.isADLoad = false;
}

void AdmobAds::HandleRewardedAdOpening(const void*, const ads::AdEventArgs&) {
  Log("HandleRewardedAdOpening event received");
}

void AdmobAds::HandleRewardedAdFailedToShow(const void*, const ads::AdErrorEventArgs& args) {
  Log("HandleRewardedAdFailedToShow event received with message: " + args.Message);
}

void AdmobAds::HandleUserEarnedReward(const void*, const ads::Reward&) {
  // Granted on the reward event rather than on close, so closing an ad alone earns nothing.
  GameManager::_instance->GetReward();
  Log("用户获得奖励");
}

void AdmobAds::HandleRewardedAdClosed(const void*, const ads::AdEventArgs&) {
  Log("HandleRewardedAdClosed event received");
  CreateAndLoadRewardedAd();  // replaces (and releases) the ad that raised this event
  GameManager& gm = *GameManager::_instance;
  if (gm.RevivalPanal) gm.RevivalPanal->SetActive(false);
  // Runs whether or not a reward was earned, since closing does not tell the two apart.
  gm.countdownTime = 0;
}

// Shared by the interstitial and the banner, so it must leave isADLoad alone: that flag speaks for
// the rewarded ad only.
void AdmobAds::HandleOnAdLoaded(const void*, const ads::AdEventArgs&) { Log("Ad Loaded"); }

void AdmobAds::HandleOnAdFailedToLoad(const void*, const ads::AdErrorEventArgs& args) {
  Log("Ad counldnt Loaded" + args.Message);
}

void AdmobAds::HandleOnAdOpened(const void*, const ads::AdEventArgs&) { Log("HandleAdOpened event received"); }

void AdmobAds::HandleOnAdClosed(const void*, const ads::AdEventArgs&) {
  Log("Ad Closed");
  // Replaces the interstitial that raised this event, so nothing after this line may use the old
  // one.
  requestInterstital();
}

void AdmobAds::HandleOnAdLeavingApplication(const void*, const ads::AdEventArgs&) {
  Log("HandleAdLeavingApplication event received");
}

void AdmobAds::Dump(nlohmann::json& out) const {
  out["isInstance"] = instance.get() == this;
  out["rewardedLoaded"] = rewardedLoaded();
  out["interstitialLoaded"] = interstitial && interstitial->IsLoaded();
  // True once a banner object exists, even if it has not loaded or is hidden.
  out["bannerRequested"] = bannerAd != nullptr;
}
