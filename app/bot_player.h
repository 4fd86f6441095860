#pragma once
// The playtest's players, which the benchmark, the tests and the harness's --autoplay
// drive alike: one that reacts a fixed time after a knife winds up, one that reads each
// knife's timer and the hand's streak and holds only while a release would still bring
// the hand home before a cut (the perfect player), and one that holds and never lets go.
// Before each frame, Decide() presses or lifts the one finger through the input core.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "game/game_manager.h"

namespace qh::playtest {

struct Bot {
  bool perfect = false;
  bool holder = false;
  double reaction = 0.15;
  std::string Name() const {
    if (holder) return "holder";
    return perfect ? "perfect" : "r" + std::to_string(static_cast<int>(reaction * 1000.0 + 0.5));
  }
};

inline bool WindingUp(const std::string& s) { return s == "KnifeReady" || s == "KnifeReadyIdle"; }
inline bool Striking(const std::string& s) { return s == "KnifeCut" || s == "KnifeCut2"; }

// What the perfect player knows of one knife: cuts already on their way, and when the
// next cycle begins.
struct KnifeWatch {
  Ref<KnifeAI> ai;
  float lastCount = 0.0f;
  std::vector<double> cutsDue;  // game times at which waiting cuts will be played
};

class Player {
 public:
  explicit Player(Bot bot) : bot_(bot) {}

  // Called before each frame with the world as it stands after the last one.
  void Decide(double now, double dt) {
    GameManager* gm = GameManager::_instance.get();
    if (!gm) return;
    Watch(now);
    bool hold = holding_;
    if (bot_.holder) {
      hold = true;
    } else if (bot_.perfect) {
      hold = PerfectHold(now, dt, *gm);
    } else {
      danger_.push_back({now, AnyKnifeBusy()});
      while (danger_.size() > 1 && danger_[1].first <= now - bot_.reaction) danger_.pop_front();
      const bool seen = danger_.front().first <= now - bot_.reaction ? danger_.front().second : false;
      hold = !seen;
    }
    if (std::getenv("QH_PLAYTEST_TRACE") && hold != holding_) {
      std::fprintf(stderr, "%.3f %s", now, hold ? "down" : "up");
      for (const auto& k : knives_)
        std::fprintf(stderr, " [%s t=%.3f/%.3f due=%zu]", k.ai->knifeAnimator->GetCurrentAnimatorStateInfo(0).name.c_str(),
                     k.ai->timeCount(), k.ai->cutInterval, k.cutsDue.size());
      std::fprintf(stderr, "\n");
    }
    if (hold && !holding_) Input::FingerDown(0, {270.0f, 700.0f});
    if (!hold && holding_) Input::FingerUp(0);
    holding_ = hold;
  }

 private:
  void Watch(double now) {
    std::vector<KnifeWatch> next;
    for (GameObject* go : FindGameObjectsWithTag("Weapon")) {
      KnifeAI* ai = go->GetComponent<KnifeAI>();
      if (!ai || !ai->knifeAnimator) continue;
      KnifeWatch w{ai, ai->timeCount(), {}};
      for (auto& old : knives_)
        if (old.ai.get() == ai) w = old;
      // A cycle began in the last frame: its timer went back to zero.
      if (ai->timeCount() < w.lastCount) w.cutsDue.push_back(now - ai->timeCount() + ai->readyIdleWait());
      w.lastCount = ai->timeCount();
      std::erase_if(w.cutsDue, [now](double t) { return t < now - 0.02; });
      next.push_back(std::move(w));
    }
    knives_ = std::move(next);
  }

  bool AnyKnifeBusy() const {
    for (const auto& k : knives_) {
      const std::string s = k.ai->knifeAnimator->GetCurrentAnimatorStateInfo(0).name;
      if (WindingUp(s) || Striking(s)) return true;
    }
    return false;
  }

  // The earliest moment a blade can reach the hand's height, and whether one is down now.
  double EarliestCut(double now, const GameManager& gm, bool& bladeDown, double& bladeClear) const {
    constexpr double kFall = 0.02;  // from the start of a cut to a reaching hand
    double earliest = std::numeric_limits<double>::max();
    bladeDown = false;
    bladeClear = now;
    for (const auto& k : knives_) {
      for (double t : k.cutsDue) earliest = std::min(earliest, t + kFall);
      const auto info = k.ai->knifeAnimator->GetCurrentAnimatorStateInfo(0);
      if (Striking(info.name)) {
        bladeDown = true;
        bladeClear = std::max(bladeClear, now + std::max(0.0f, 1.0f - info.normalizedTime) * info.length);
      }
      if (gm.gameState) {
        const double nextCycle = now + std::max(0.0f, k.ai->cutInterval - k.ai->timeCount());
        earliest = std::min(earliest, nextCycle + 0.5 + kFall);
      }
    }
    return earliest;
  }

  bool PerfectHold(double now, double dt, const GameManager& gm) {
    HandController* hand = HandController::_insdence.get();
    if (!hand || knives_.empty()) return false;
    bool bladeDown = false;
    double bladeClear = now;
    const double cut = EarliestCut(now, gm, bladeDown, bladeClear);
    constexpr double kMargin = 0.08;
    constexpr double kGrabClip = 0.30;  // "handMoveAni" at speed 1
    constexpr double kFirstGrab = 0.4 + 0.02;
    const auto safeReach = [&](double at, double home) { return (!bladeDown || bladeClear < at) && at + home + kMargin < cut; };
    if (!holding_) {
      // A new hold first reaches out 0.4 s after it begins.
      const bool go = safeReach(now + kFirstGrab, kGrabClip);
      if (go) holdStart_ = now;
      return go;
    }
    if (hand->extraScore == 0) {
      // Lifting now is a tap: the hand reaches at once. Holding on reaches at 0.4 s.
      if (safeReach(holdStart_ + kFirstGrab, kGrabClip)) return true;
      return !safeReach(now, kGrabClip);  // let go only if the tap is the safer reach
    }
    // Mid-streak a grab may start on any frame; lifting then sets the speed to 5/n.
    const int n = hand->extraScore + 1;
    const double speed = 5.0 / n < 1.0 ? 5.0 / n : 1.0;
    return safeReach(now + dt, kGrabClip / speed);
  }

  Bot bot_;
  bool holding_ = false;
  double holdStart_ = 0.0;
  std::deque<std::pair<double, bool>> danger_;
  std::vector<KnifeWatch> knives_;
};

}  // namespace qh::playtest
