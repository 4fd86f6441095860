#pragma once
// Ad objects for one ad unit each: a rewarded video, an interstitial, a banner. Main thread
// only. Destroying an object releases it: what it shows goes, its queued events are dropped.
#include <memory>
#include <string>

#include "engine/ads/ad_types.h"

namespace qh::ads {

namespace detail {
struct AdSlot;
struct RaisedEvent;
}  // namespace detail

// Starts the network; onComplete runs on the main thread once it is ready.
namespace MobileAds {
void Initialize(std::function<void(const InitializationStatus&)> onComplete);
}

class AdObject {
 public:
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;
  virtual ~AdObject();
  const std::string& adUnitId() const;
  bool IsLoaded() const;
  void LoadAd(const AdRequest& request);

 protected:
  AdObject(AdFormat format, std::string adUnitId);
  virtual void Deliver(const detail::RaisedEvent& event) = 0;
  std::shared_ptr<detail::AdSlot> slot_;
};

class RewardedAd final : public AdObject {
 public:
  explicit RewardedAd(std::string adUnitId);
  AdEvent<AdEventArgs> OnAdLoaded;
  AdEvent<AdErrorEventArgs> OnAdFailedToLoad;
  AdEvent<AdEventArgs> OnAdOpening;
  AdEvent<AdErrorEventArgs> OnAdFailedToShow;
  AdEvent<Reward> OnUserEarnedReward;
  AdEvent<AdEventArgs> OnAdClosed;
  // Shows the video full screen; a video shows once (load another for the next show).
  void Show();

 private:
  void Deliver(const detail::RaisedEvent& event) override;
};

class InterstitialAd final : public AdObject {
 public:
  explicit InterstitialAd(std::string adUnitId);
  AdEvent<AdEventArgs> OnAdLoaded;
  AdEvent<AdErrorEventArgs> OnAdFailedToLoad;
  AdEvent<AdEventArgs> OnAdOpening;
  AdEvent<AdEventArgs> OnAdClosed;
  AdEvent<AdEventArgs> OnAdLeavingApplication;
  void Show();

 private:
  void Deliver(const detail::RaisedEvent& event) override;
};

// A strip that shows itself once loaded, until hidden.
class BannerView final : public AdObject {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  AdEvent<AdEventArgs> OnAdLoaded;
  AdEvent<AdErrorEventArgs> OnAdFailedToLoad;
  void Show();
  void Hide();

 private:
  void Deliver(const detail::RaisedEvent& event) override;
  AdPosition position_;
  bool hidden_ = false;
};

}  // namespace qh::ads
