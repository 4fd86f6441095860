/*
 * Records games outside verification, from starting conditions and seed to result, and lets a
 * verifier restore those conditions. BeginGame seeds play's random source and hands the starting
 * state to the recorder; EndGame closes the recording, encodes it, keeps it if verifiable and
 * passes it to the callback. While verifying, both leave the recorder alone and EndGame notes only
 * the end reached. One static State joins these calls, so SetVerifying has to come before the
 * BeginGame it should affect.
 */
#include "game/game_replays.h"

#include <array>

#include "engine/ads/house_network.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/replay/recorder.h"
#include "engine/replay/replay_format.h"
#include "game/game_manager.h"
#include "profile/prefs_keys.h"

namespace GameReplays {
namespace {

constexpr std::uint32_t kFlagRewardedReady = 1;  // GameManager::isADLoad
constexpr std::array kFormats = {qh::ads::AdFormat::Rewarded, qh::ads::AdFormat::Interstitial,
                                 qh::ads::AdFormat::Banner};

struct State {
  bool verifying = false;
  bool verifiable = false;
  std::optional<Finished> latest;
  std::function<void(const Finished&)> onFinished;
  std::optional<Ended> ended;
};
State& St() {
  static State s;
  return s;
}

}  // namespace

// These are the keys BeginGame writes into start.settings; the two lists must stay in step.
bool IsReplaySetting(std::string_view key) {
  return key == PrefsKeys::handPrefab || key == PrefsKeys::HintsLetGoInTime;
}

void BeginGame(const GameManager& gm, bool sceneStart) {
  State& s = St();
  const std::uint64_t seed = qh::Random::NextGameSeed();
  qh::Random::Play().Seed(seed);
  s.ended.reset();
  // Verification needs the seeding and the cleared end above, but must not start a recording.
  if (s.verifying) return;

  s.verifiable = !qh::Application::HasArgument("dev") && !qh::Application::HasArgument("autoplay") && gm.currentLevel == 0;
  if (!s.verifiable) qh::Debug::Log("This game cannot be verified (developer controls, a bot or a later start level)");

  qh::replay::Start start;
  start.simulation = kSimulationVersion;
  start.scene = qh::SceneManager::ActiveSceneName();
  start.seed = seed;
  start.settings = {
      {std::string(PrefsKeys::handPrefab),
       qh::PlayerPrefs::GetString(PrefsKeys::handPrefab, PrefsKeys::kHandPrefabPlayDefault)},
      {std::string(PrefsKeys::HintsLetGoInTime),
       std::to_string(qh::PlayerPrefs::GetInt(PrefsKeys::HintsLetGoInTime, PrefsKeys::kHintsLetGoInTimeDefault))}};
  start.gameFlags = gm.isADLoad ? kFlagRewardedReady : 0;
  // A loaded format sets the bit at its enum value, so value 2 adds 4. ApplyStart shifts by the
  // same value, so renumbering the enum changes what recorded replays mean.
  for (qh::ads::AdFormat f : kFormats)
    if (qh::ads::HouseAds::IsLoaded(f)) start.adsLoaded |= static_cast<std::uint8_t>(1u << static_cast<int>(f));
  if (auto onScreen = qh::ads::HouseAds::FullScreenFormat()) start.adOnScreen = static_cast<std::int8_t>(*onScreen);
  start.adVideoSeconds = qh::ads::HouseAds::Config().videoLength;
  start.adCloseDelay = qh::ads::HouseAds::Config().interstitialCloseDelay;
  qh::replay::Recorder::Begin(std::move(start), sceneStart);
}

void Disqualify(const std::string& why) {
  State& s = St();
  if (s.verifiable) qh::Debug::Log("This game cannot be verified any more: " + why);
  s.verifiable = false;
}

void EndGame(const GameManager& gm) {
  State& s = St();
  if (s.verifying) {
    // Only the first end counts: later calls leave it alone until BeginGame clears it.
    if (!s.ended) s.ended = Ended{gm.currentScore, gm.currentLevel, qh::Time::timeAsDouble(), qh::Time::frameCount()};
    return;
  }
  if (!qh::replay::Recorder::Recording()) return;
  // Seconds start at 0.0 because the start time is read from the replay Finish returns; the length
  // must be filled in before Encode.
  qh::replay::Result result{gm.currentScore, gm.currentLevel, 0.0};
  qh::replay::Replay replay = qh::replay::Recorder::Finish(result);
  replay.claimed.seconds = qh::Time::timeAsDouble() - replay.start.time;
  Finished finished{qh::replay::Encode(replay), gm.currentScore, gm.currentLevel, s.verifiable};
  qh::Debug::Log("Game recorded: " + std::to_string(replay.frames.size()) + " frames in " +
                 std::to_string(finished.bytes.size()) + " bytes" + (s.verifiable ? "" : " (not verifiable)"));
  // An unverifiable game also drops the replay kept before it, so Latest returns null rather than
  // an older game.
  if (finished.verifiable) {
    s.latest = finished;
  } else {
    s.latest.reset();
  }
  if (s.onFinished) s.onFinished(finished);
}

void AbandonGame() {
  if (qh::replay::Recorder::Recording()) qh::replay::Recorder::Stop();
}

// Points into the shared state: the next EndGame that finishes a recording overwrites or clears
// what it refers to.
const Finished* Latest() { return St().latest ? &*St().latest : nullptr; }

void SetOnFinished(std::function<void(const Finished&)> onFinished) { St().onFinished = std::move(onFinished); }

void SetVerifying(bool on) { St().verifying = on; }

void ApplyStart(const qh::replay::Start& start) {
  if (GameManager* gm = GameManager::_instance.get()) gm->isADLoad = (start.gameFlags & kFlagRewardedReady) != 0;
  // Formats whose bit is clear are set to not loaded, so no earlier loaded state carries over.
  for (qh::ads::AdFormat f : kFormats)
    qh::ads::HouseAds::SetLoaded(f, (start.adsLoaded >> static_cast<int>(f)) & 1);
  if (start.adOnScreen >= 0) qh::ads::HouseAds::PresentForReplay(static_cast<qh::ads::AdFormat>(start.adOnScreen));
}

std::optional<Ended> EndedGame() { return St().ended; }

}  // namespace GameReplays
