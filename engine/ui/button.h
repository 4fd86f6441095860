#pragma once
// A button: a press calls its onClick (persistent calls by method name, then listeners),
// after the button has become the selected object. Dump: "interactable".
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace qh {

class Button : public Selectable {
  QH_TYPE(Button)
 public:
  UIEvent<> onClick;

 protected:
  void OnPress() override { onClick.Invoke(); }
};

}  // namespace qh
