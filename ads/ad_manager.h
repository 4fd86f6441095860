#pragma once
// The ads facade: its operations are bound to on-screen controls; it starts the first
// loads and forwards each show request to the wrapper (AdmobAds::instance).
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

class ADManager : public qh::Behaviour {
  QH_TYPE(ADManager)
 public:
  static inline qh::Ref<ADManager> GMinstance;

  void Awake() override;
  void Start() override;

  void showRewardedVideoAd();
  void showInterstitalAd();
  void showBannerAd();
  void rewaredPlayer();

  QH_METHODS(ADManager, QH_METHOD(showRewardedVideoAd), QH_METHOD(showInterstitalAd), QH_METHOD(showBannerAd),
             QH_METHOD(rewaredPlayer))
};
