#pragma once
// Keeps the level title off the money stack. A tall stack, as the final stage's, rises on
// screen to where the title's text sits under the score; then the title moves beside the
// stack (on the left, away from the knife, when it fits) and the progress bar under it
// goes along at its width. A stack is judged at its tallest, so the title does not jump
// back as notes are taken, nor between one stack and the next; over a lower stack both
// stay at home.
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

class TitleBesideStack final : public qh::Behaviour {
  QH_TYPE(TitleBesideStack)
 public:
  qh::Ref<qh::Text> title;
  qh::Ref<qh::RectTransform> bar;  // optional
  // The stack, as an upright box about each note's place: half its width and depth
  // (a little more than a note's, for the bundles' turns) and one note's height.
  glm::vec2 noteHalf{0.16f, 0.095f};
  float noteHeight = 0.002f;
  float gap = 14.0f;  // reference pixels between the stack and the title

  // Before drawing, every frame (paused too): the stack changes as notes are taken.
  void OnGUI() override;

  // The stack's bounds on screen in reference pixels (top left origin); false when there
  // is no stack or no camera.
  bool StackOnScreen(qh::UIRect& out) const;
  // The title's line of text as drawn: its estimated width and a line's height, centred
  // in its rectangle.
  qh::UIRect TitleTextRect() const;

 private:
  void Home();
  bool StackOnScreen(qh::UIRect& out, qh::GameObject*& bottom) const;
  bool homeKnown_ = false;
  bool seenStack_ = false;
  qh::Ref<qh::GameObject> stackBottom_;  // tells one stack from the next
  qh::UIRect tallest_;                   // the current (or last) stack at its tallest
  glm::vec2 titleHome_{0.0f}, titleSize_{0.0f}, barHome_{0.0f}, barSize_{0.0f};
};
