#pragma once
// Watches a holding player's game frame by frame: which strikes began after the hand's
// first grab, and whether one of them came down to the desk and ended with the hand
// still whole. (A cut cut short by the knife's next wind-up never lands.) The playtest's
// holder and the holder test judge with it.
#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "app/bot_player.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"

namespace qh::playtest {

// The lowest world height of an object's boxes.
inline float LowestBox(const GameObject& root) {
  std::vector<BoxCollider*> boxes;
  root.GetComponentsInChildren(boxes, true);
  float lowest = 1.0e9f;
  for (const BoxCollider* b : boxes) {
    const glm::mat4 m = b->gameObject().transform.localToWorldMatrix();
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner = b->center + 0.5f * b->size * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
      lowest = std::min(lowest, (m * glm::vec4(corner, 1.0f)).y);
    }
  }
  return lowest;
}

class StrikeJudge {
 public:
  // After every frame.
  void Observe(const HandController& hand) {
    grabbed_ = grabbed_ || hand.extraScore >= 1;
    std::vector<Watched> now;
    for (GameObject* go : FindGameObjectsWithTag("Weapon")) {
      KnifeAI* ai = go->GetComponent<KnifeAI>();
      if (!ai || !ai->knifeAnimator) continue;
      Watched w{ai, ai->knifeAnimator->GetCurrentAnimatorStateInfo(0).name, false, false};
      for (const Watched& old : watched_) {
        if (old.ai.get() != ai) continue;
        w.judged = old.judged;
        w.landed = old.landed;
        if (Striking(w.state) && !Striking(old.state)) {
          w.judged = grabbed_;
          w.landed = false;
        }
        // A strike that began after the first grab reached the desk, and the hand is whole.
        if (old.judged && old.landed && Striking(old.state) && !Striking(w.state)) missed_ = true;
      }
      if (Striking(w.state) && LowestBox(*go) < kDeskReached) w.landed = true;
      now.push_back(std::move(w));
    }
    watched_ = std::move(now);
  }
  bool missed() const { return missed_; }

 private:
  static constexpr float kDeskReached = 0.005f;  // the desk top is at 0
  struct Watched {
    Ref<KnifeAI> ai;
    std::string state;
    bool judged = false;  // its strike began after the first grab
    bool landed = false;  // and came down to the desk
  };
  std::vector<Watched> watched_;
  bool grabbed_ = false;
  bool missed_ = false;
};

}  // namespace qh::playtest
