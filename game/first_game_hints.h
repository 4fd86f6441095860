#pragma once
// Teaches the two moves on a player's first games. "Hold to grab", with a finger over the
// hand, until the first grab of the game; "Let go!" whenever a knife winds up while the
// finger is down. Every wind-up the player lets go through (finger up before the blade
// lands, hand whole) is counted in the settings store; after lessonsNeeded of them no
// hint shows again, in this game or later ones.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class FirstGameHints : public qh::Behaviour {
  QH_TYPE(FirstGameHints)
 public:
  qh::Ref<qh::GameObject> holdHint;   // "Hold to grab" and the finger
  qh::Ref<qh::GameObject> letGoHint;  // "Let go!"
  int lessonsNeeded = 3;

  void Start() override;
  void Update() override;
  void Dump(nlohmann::json& out) const override;

 private:
  bool Learned() const;
  void Pulse(qh::GameObject& hint, float speed);
  // Whether any active knife (an object tagged "Weapon") is winding up, or striking.
  void KnifeStates(bool& windUp, bool& striking);
  void FindWeapons();  // again only after the scene's objects changed
  bool grabbed_ = false;         // this game has had its first grab
  bool windingUp_ = false;       // a knife is between its wind-up and its landing
  bool heldThrough_ = false;     // the finger was down at some point of this wind-up
  bool liftedInTime_ = false;    // and came up before the blade landed
  int lastScore_ = 0;
  std::vector<qh::GameObject*> weapons_;  // tagged "Weapon" when the scene last changed
  std::uint64_t weaponsVersion_ = 0;
  bool weaponsFound_ = false;
};
