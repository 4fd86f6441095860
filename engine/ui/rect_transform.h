#pragma once
// Anchored rectangles, with Unity's semantics for the fields:
// - anchorMin/anchorMax: fractions of the parent rectangle (0,0 = bottom left, 1,1 = top right);
// - pivot: fraction of the own rectangle (0,0 = bottom left);
// - anchoredPosition: the pivot's offset from the anchor reference point, in pixels, y UP;
// - sizeDelta: size minus the anchors' span (the size itself when both anchors coincide).
// offsetMin/offsetMax are the bottom-left and top-right corners' offsets from their anchors
// (y up), as in Unity.
//
// CanvasRect() gives the final rectangle in the canvas's reference pixels (540 wide, as
// tall as the screen: see Screen), origin TOP LEFT of the screen, y DOWN, the same
// convention as Input::mousePosition and GUI::Label. The parent rectangle is the nearest
// ancestor's RectTransform, or the canvas's safe area when there is none (a Canvas
// object's own rectangle is always that safe area; an object with a ScreenArea is placed
// on the part of the screen it names instead). The
// object's Transform localScale (x, y) scales the rectangle about its pivot, for itself
// and its children; Transform position and rotation are not used by the layout.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace qh {

struct UIRect {
  float x = 0.0f, y = 0.0f;  // top-left corner
  float width = 0.0f, height = 0.0f;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  UIRect Intersect(const UIRect& other) const;
};

class RectTransform : public Component {
  QH_TYPE(RectTransform)
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};

  glm::vec2 offsetMin() const;
  glm::vec2 offsetMax() const;
  void SetOffsetMin(glm::vec2 value);  // keeps offsetMax
  void SetOffsetMax(glm::vec2 value);  // keeps offsetMin
  // Fill the parent (anchors 0..1, offsets 0).
  void Stretch();
  // Anchors and pivot at one point, with a fixed size.
  void Place(glm::vec2 anchorAndPivot, glm::vec2 position, glm::vec2 size);

  // Size in the parent's pixels (before the scale of this object).
  glm::vec2 size() const;
  // The final rectangle in reference pixels, top left origin, y down (see above).
  UIRect CanvasRect() const;

  void Dump(nlohmann::json& out) const override;
};

// The rectangle of an object: its RectTransform's, or for any other object its nearest
// ancestor's (the whole canvas when none has one).
UIRect CanvasRectOf(const GameObject& object);

}  // namespace qh
