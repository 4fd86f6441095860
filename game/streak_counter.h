#pragma once
// "x12" beside the stack while a held streak runs: the number of grabs in the streak,
// growing and warming in colour as the streak (and its bonus) grows, with a pop at each
// grab. It fades out when the finger lets go or the streak is cut short.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class StreakCounter : public qh::Behaviour {
  QH_TYPE(StreakCounter)
 public:
  qh::Ref<qh::Text> count;    // "x12"
  qh::Ref<qh::Text> caption;  // "streak", under it
  int showFrom = 2;           // a streak of one grab is just a grab

  void Update() override;
  void Dump(nlohmann::json& out) const override;

  // The streak shown (0 while none is), and the counter's size for it.
  int shown() const { return shown_; }
  static float ScaleFor(int streak);

 private:
  int shown_ = 0;
  float pop_ = 0.0f;     // seconds since the last grab of the streak
  float alpha_ = 0.0f;
};
