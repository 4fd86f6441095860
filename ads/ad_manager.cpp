/*
 * Requests a rewarded and an interstitial ad up front, so that later show calls can find one
 * loaded; a banner is requested only when shown.
 */
#include "ads/ad_manager.h"

#include <string>

#include "ads/admob_ads.h"
#include "engine/core/log.h"

using qh::Debug::Log;

void ADManager::Awake() { GMinstance = this; }

void ADManager::Start() {
  // Done in Start because AdmobAds sets its instance in Awake.
  AdmobAds::instance->loadRewardVideo();
  AdmobAds::instance->requestInterstital();
  Log(std::string("奖励视频是否加载：") + (AdmobAds::instance->rewardedLoaded() ? "True" : "False"));
}

void ADManager::showRewardedVideoAd() {
  Log("Showing RewardedVideo ad");
  AdmobAds::instance->showVideoAd();
}

void ADManager::showInterstitalAd() {
  Log("Showing Interstital ad");
  AdmobAds::instance->ShowInterstitialAd();
}

void ADManager::showBannerAd() {
  Log("Showing banner ad");
  AdmobAds::instance->reqBannerAd();
}

// Only logs; the reward is granted in AdmobAds::HandleUserEarnedReward.
void ADManager::rewaredPlayer() { Log("奖励方法在这里执行"); }
