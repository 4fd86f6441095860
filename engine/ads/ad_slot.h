#pragma once
// Inside the ads layer: the state an ad object shares with the network, and the events
// the worker raises for it. Not for game code.
#include <functional>
#include <memory>
#include <string>

#include "engine/ads/ad_types.h"

namespace qh::ads::detail {

enum class EventKind { Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed, LeavingApplication };
const char* EventName(EventKind kind);

struct RaisedEvent {
  EventKind kind = EventKind::Loaded;
  std::string message;  // failures
  Reward reward;        // earned reward
};

// Main thread only, except `unitId` and `format`, which never change.
struct AdSlot {
  AdFormat format = AdFormat::Rewarded;
  std::string unitId;
  // The ad object's own handlers; emptied when the object is destroyed, so events still
  // queued for it are dropped.
  std::function<void(const RaisedEvent&)> deliver;
  bool loaded = false;
  std::uint64_t loadGeneration = 0;  // only the latest load's answer counts
};

// Main thread.
// A new ad object's slot: replays find the newest one of each format.
void Register(const std::shared_ptr<AdSlot>& slot);
void Load(const std::shared_ptr<AdSlot>& slot);
// Hands an event to the worker to raise now (show results, close).
void RaiseSoon(const std::shared_ptr<AdSlot>& slot, RaisedEvent event);
// Full-screen: presents a loaded ad (pausing the scene); false with a reason if it cannot.
bool PresentFullScreen(const std::shared_ptr<AdSlot>& slot, std::string* why);
// The ad object is going: take down anything it shows.
void Dismiss(const AdSlot* slot);
// Banner views.
void ShowBanner(const std::shared_ptr<AdSlot>& slot, AdPosition position);
void HideBanner(const AdSlot* slot);

}  // namespace qh::ads::detail
