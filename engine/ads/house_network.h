#pragma once
// The house network: the ads stand-in that serves the game's own ads, as a self-promotion
// network would. Loads answer on the network's worker thread after a delay on the ads
// clock (the run clock: it goes on while the scene is paused; headless, frames × step);
// whether they fill follows the mode, else a fill rate drawn from the network's own seeded
// random source (play's random sources are never touched). Full-screen ads pause the
// scene while they show; the banner sits at the bottom edge.
//
// Deterministic runs: work handed to the worker is announced to the main-thread queue,
// so an answer lands on a fixed frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ads/ad_creative.h"
#include "engine/ads/ad_types.h"

namespace qh::ads {

enum class FillMode {
  Rate,  // each load fills with probability fillRate
  Fill,  // every load fills
  Fail,  // every load fails with a message
  None,  // loads never answer
};

struct HouseConfig {
  FillMode mode = FillMode::Rate;
  double fillRate = 0.9;
  double loadDelay = 0.3;              // seconds from a load to its answer
  double videoLength = 10.0;           // seconds of a rewarded video
  double interstitialCloseDelay = 1.0; // seconds before an interstitial can be closed
  float safeAreaBottom = 0.0f;         // pixels kept clear at the bottom edge (a phone's gesture bar)
  std::uint64_t seed = 1;
};

// Ad units the house network serves start with this; any other unit fails to load.
inline constexpr std::string_view kHouseUnitPrefix = "house-";

namespace HouseAds {
// Sets the network up for a run; drops whatever was pending or showing.
void Configure(const HouseConfig& config);
const HouseConfig& Config();
// Changes only how later loads come out (what is pending or on screen stays).
void SetMode(FillMode mode);
// Tests and run teardown: drops pending loads and queued work, takes down what shows.
void Reset();
// The game's pictures for each format (the engine's plain ones until set).
void SetCreatives(CreativeFactory factory);

// Frame loop, before the main-thread queue is drained: moves the ads clock to the run
// clock, hands loads that are due to the worker and moves the ad on screen.
void BeginFrame(double runTime);
double Now();

// Whether a full-screen ad is on screen (for dumps and tests).
bool FullScreenShowing();
// Tests: called on the worker with the name of every event it raises.
void SetRaiseObserver(std::function<void(std::string_view event)> observer);

// Replays. An event "reaches" its ad object on the main thread; `delivered` is false when
// the object had gone or the answer was for an older load, `resumes` when the scene ran
// again after it (a full-screen ad's close). Event codes are those of detail::EventKind.
struct HandedOver {
  AdFormat format = AdFormat::Rewarded;
  std::uint8_t event = 0;
  bool delivered = true;
  bool resumes = false;
};
void SetHandOverObserver(std::function<void(const HandedOver&)> observer);
// While replaying, loads never answer and nothing is raised: every event comes from
// HandOver, at the frame the recording says.
void SetReplaying(bool on);
void HandOver(const HandedOver& event);
// The newest ad object of a format: whether it is loaded; making it so.
bool IsLoaded(AdFormat format);
void SetLoaded(AdFormat format, bool loaded);
// The format of the full-screen ad on screen, if any.
std::optional<AdFormat> FullScreenFormat();
// Replays that begin with a full-screen ad on screen: presents the newest ad of the format.
void PresentForReplay(AdFormat format);
}  // namespace HouseAds

// Parses "fill", "fail", "none"; false for anything else.
bool ParseFillMode(std::string_view text, FillMode& mode);

}  // namespace qh::ads
