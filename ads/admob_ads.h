#pragma once
// The wrapper around the ads SDK: the three ad objects and their ad unit identifiers, the
// creates, loads and shows, and every event handler. The rewarded-video handlers reach
// into the game controller: they set isADLoad, pay out the revival through GetReward and
// end a revival attempt that cannot be served. One wrapper per scene: a second one
// destroys its own object.
#include <memory>
#include <string>

#include "engine/ads/ad_objects.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class AdmobAds : public qh::Behaviour {
  QH_TYPE(AdmobAds)
 public:
  static inline qh::Ref<AdmobAds> instance;

  std::unique_ptr<qh::ads::BannerView> bannerAd;
  std::unique_ptr<qh::ads::InterstitialAd> interstitial;
  std::unique_ptr<qh::ads::RewardedAd> rewardedAd;
  qh::Ref<qh::Text> _TestTips;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void loadRewardVideo();
  void CreateAndLoadRewardedAd();
  void showVideoAd();
  void requestInterstital();
  void ShowInterstitialAd();
  void reqBannerAd();
  void hideBanner();

  // Rewarded video.
  void HandleRewardedAdLoaded(const void* sender, const qh::ads::AdEventArgs& args);
  void HandleRewardedAdFailedToLoad(const void* sender, const qh::ads::AdErrorEventArgs& args);
  void HandleRewardedAdOpening(const void* sender, const qh::ads::AdEventArgs& args);
  void HandleRewardedAdFailedToShow(const void* sender, const qh::ads::AdErrorEventArgs& args);
  void HandleUserEarnedReward(const void* sender, const qh::ads::Reward& args);
  void HandleRewardedAdClosed(const void* sender, const qh::ads::AdEventArgs& args);
  // Interstitial and banner.
  void HandleOnAdLoaded(const void* sender, const qh::ads::AdEventArgs& args);
  void HandleOnAdFailedToLoad(const void* sender, const qh::ads::AdErrorEventArgs& args);
  void HandleOnAdOpened(const void* sender, const qh::ads::AdEventArgs& args);
  void HandleOnAdClosed(const void* sender, const qh::ads::AdEventArgs& args);
  void HandleOnAdLeavingApplication(const void* sender, const qh::ads::AdEventArgs& args);

  // Whether a rewarded video is loaded and ready to show.
  bool rewardedLoaded() const { return rewardedAd && rewardedAd->IsLoaded(); }
  const std::string& rewardedUnitId() const { return rewarded_Ad_ID; }

  void Dump(nlohmann::json& out) const override;

  QH_METHODS(AdmobAds, QH_METHOD(loadRewardVideo), QH_METHOD(CreateAndLoadRewardedAd), QH_METHOD(showVideoAd),
             QH_METHOD(requestInterstital), QH_METHOD(ShowInterstitialAd), QH_METHOD(reqBannerAd),
             QH_METHOD(hideBanner))

 private:
  // Build settings (CMake: QH_AD_UNIT_BANNER, QH_AD_UNIT_INTERSTITIAL, QH_AD_UNIT_REWARDED).
  std::string bannerAdId;
  std::string InterstitialAdId;
  std::string rewarded_Ad_ID;

 public:
  AdmobAds();
};
