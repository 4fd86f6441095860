#pragma once
// A vertical layout group (Unity's VerticalLayoutGroup with a ContentSizeFitter on the
// height): stacks the active children that have a RectTransform from the top down, in
// sibling order, each at its own height, `spacing` apart and `padding` inside the edges;
// with fitHeight the object's own height becomes the stack's. Children keep their own
// horizontal placement; their vertical anchors should sit at the top. Laid out in
// UISystem::AfterUpdate before the pointer is handled, so rows added during the frame are
// in place before they are hit or drawn.
#include "engine/core/behaviour.h"

namespace qh {

class VerticalLayoutGroup : public Behaviour {
  QH_TYPE(VerticalLayoutGroup)
 public:
  VerticalLayoutGroup();
  ~VerticalLayoutGroup() override;
  float paddingTop = 0.0f;
  float paddingBottom = 0.0f;
  float spacing = 0.0f;
  bool fitHeight = true;

  // Places the children now.
  void Layout();
};

}  // namespace qh
