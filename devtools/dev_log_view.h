#pragma once
// The last lines of the log in a label, for developer scenes whose only output is the
// log. The label follows once a frame.
#include <cstddef>
#include <deque>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class DevLogView : public qh::Behaviour {
  QH_TYPE(DevLogView)
 public:
  qh::Ref<qh::Text> text;
  std::size_t maxLines = 12;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::deque<std::string> lines_;
  bool changed_ = false;
  int listener_ = -1;
};
