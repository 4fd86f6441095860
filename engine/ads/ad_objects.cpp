/*
 * Turns the calls on an ad object into requests on its slot, and the events that come back into
 * calls of its handlers. A load or show goes to the network through the slot; the answer returns
 * by way of the worker and the main-thread queue, which calls slot_->deliver and so the subclass's
 * Deliver. The slot's loaded flag is already updated when Deliver runs. The network's lists and
 * jobs hold the slot weakly, so the ad object decides how long it lives.
 */
#include "engine/ads/ad_objects.h"

#include "engine/ads/ad_slot.h"

namespace qh::ads {

// The deliver lambda captures this, so the object must stay at one address; the deleted copy
// operations see to that.
AdObject::AdObject(AdFormat format, std::string adUnitId) : slot_(std::make_shared<detail::AdSlot>()) {
  slot_->format = format;
  slot_->unitId = std::move(adUnitId);
  slot_->deliver = [this](const detail::RaisedEvent& e) { Deliver(e); };
  detail::Register(slot_);
}

// The handler is emptied first, so an event handed over from here on cannot reach a half-destroyed
// object; then whatever is on screen is taken down.
AdObject::~AdObject() {
  slot_->deliver = nullptr;
  detail::Dismiss(slot_.get());
}

const std::string& AdObject::adUnitId() const { return slot_->unitId; }
bool AdObject::IsLoaded() const { return slot_->loaded; }
// The request is not used. Loading again clears the loaded flag and raises the slot's generation,
// so the answer to an earlier load is ignored.
void AdObject::LoadAd(const AdRequest& /*request*/) { detail::Load(slot_); }

RewardedAd::RewardedAd(std::string adUnitId) : AdObject(AdFormat::Rewarded, std::move(adUnitId)) {}

void RewardedAd::Show() {
  std::string why;
  // The failure takes the worker's route like other events, so its handler runs later and not
  // inside Show.
  if (!detail::PresentFullScreen(slot_, &why)) detail::RaiseSoon(slot_, {detail::EventKind::FailedToShow, why, {}});
}

// No case touches a member after Raise, because a handler may destroy this object.
void RewardedAd::Deliver(const detail::RaisedEvent& e) {
  using detail::EventKind;
  switch (e.kind) {
    case EventKind::Loaded: OnAdLoaded.Raise(this, {}); break;
    case EventKind::FailedToLoad: OnAdFailedToLoad.Raise(this, {e.message}); break;
    case EventKind::Opening: OnAdOpening.Raise(this, {}); break;
    case EventKind::FailedToShow: OnAdFailedToShow.Raise(this, {e.message}); break;
    case EventKind::EarnedReward: OnUserEarnedReward.Raise(this, e.reward); break;
    case EventKind::Closed: OnAdClosed.Raise(this, {}); break;
    case EventKind::LeavingApplication: break;
  }
}

InterstitialAd::InterstitialAd(std::string adUnitId) : AdObject(AdFormat::Interstitial, std::move(adUnitId)) {}

void InterstitialAd::Show() {
  // An interstitial has no failed-to-show event: a show that cannot happen does nothing.
  std::string why;
  detail::PresentFullScreen(slot_, &why);
}

void InterstitialAd::Deliver(const detail::RaisedEvent& e) {
  using detail::EventKind;
  switch (e.kind) {
    case EventKind::Loaded: OnAdLoaded.Raise(this, {}); break;
    case EventKind::FailedToLoad: OnAdFailedToLoad.Raise(this, {e.message}); break;
    case EventKind::Opening: OnAdOpening.Raise(this, {}); break;
    case EventKind::Closed: OnAdClosed.Raise(this, {}); break;
    case EventKind::LeavingApplication: OnAdLeavingApplication.Raise(this, {}); break;
    // Neither kind is raised for an interstitial: Show drops its failure, and only a video that
    // plays to its end earns a reward.
    case EventKind::FailedToShow:
    case EventKind::EarnedReward: break;
  }
}

// The size is ignored; the strip's height is kBannerHeight. No strip exists until ShowBanner first
// makes one.
BannerView::BannerView(std::string adUnitId, AdSize /*size*/, AdPosition position)
    : AdObject(AdFormat::Banner, std::move(adUnitId)), position_(position) {}

// Before the ad has loaded this only records the wish; Deliver shows the strip when Loaded
// arrives.
void BannerView::Show() {
  hidden_ = false;
  if (slot_->loaded) detail::ShowBanner(slot_, position_);
}

void BannerView::Hide() {
  // Remembered so that a load finishing later does not bring the strip back.
  hidden_ = true;
  detail::HideBanner(slot_.get());
}

void BannerView::Deliver(const detail::RaisedEvent& e) {
  using detail::EventKind;
  if (e.kind == EventKind::Loaded) {
    // The strip is shown before the handlers run, so a handler that calls Hide has the last word.
    if (!hidden_) detail::ShowBanner(slot_, position_);
    OnAdLoaded.Raise(this, {});
  } else if (e.kind == EventKind::FailedToLoad) {
    OnAdFailedToLoad.Raise(this, {e.message});
  }
}

}  // namespace qh::ads
