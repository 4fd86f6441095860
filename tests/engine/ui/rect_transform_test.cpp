// Anchored rectangles with Unity's semantics, read out in canvas pixels (top left, y down).
#include <gtest/gtest.h>

#include "engine/ui/screen_area.h"
#include "ui_fixture.h"

namespace qh::test {
namespace {

using RectTransformTest = UITest;

void ExpectRect(const UIRect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3);
  EXPECT_NEAR(r.y, y, 1e-3);
  EXPECT_NEAR(r.width, w, 1e-3);
  EXPECT_NEAR(r.height, h, 1e-3);
}

TEST_F(RectTransformTest, CentredDefaultsAndYUpAnchoredPosition) {
  GameObject* o = CreateGameObject("Panel", &canvas->transform);
  auto* rt = o->AddComponent<RectTransform>();
  rt->sizeDelta = {200, 100};
  // The canvas is 540 by 960, so its centre is (270, 480); taking off half of 200 by 100 gives
  // (170, 430).
  ExpectRect(rt->CanvasRect(), 170, 430, 200, 100);
  rt->anchoredPosition = {10, 50};  // y up: moves towards the top of the screen
  ExpectRect(rt->CanvasRect(), 180, 380, 200, 100);
}

TEST_F(RectTransformTest, StretchedAnchorsWithOffsets) {
  GameObject* o = CreateGameObject("Bar", &canvas->transform);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {-40, 80};  // 20 px margins, 80 high, at the top
  ExpectRect(rt->CanvasRect(), 20, 0, 500, 80);
  // Offsets are the lower-left and upper-right corners measured from their anchors with y up. The
  // bar's lower edge is 80 below the top anchor, hence -80.
  EXPECT_EQ(rt->offsetMin(), glm::vec2(20, -80));
  EXPECT_EQ(rt->offsetMax(), glm::vec2(-20, 0));
  rt->SetOffsetMin({20, -300});
  rt->SetOffsetMax({0, -124});  // what the shop does to scroll its list
  EXPECT_EQ(rt->offsetMax(), glm::vec2(0, -124));
  EXPECT_EQ(rt->offsetMin(), glm::vec2(20, -300));  // kept
  // Left edge 20 and right edge 540 give a width of 520; top 124 and bottom 300 give a height of
  // 176.
  ExpectRect(rt->CanvasRect(), 20, 124, 520, 176);
}

TEST_F(RectTransformTest, OffsetsRoundTripAndStretchFillsTheParent) {
  GameObject* parent = Box("Parent", 40, 100, 300, 400);
  GameObject* o = CreateGameObject("Fill", &parent->transform);
  auto* rt = o->AddComponent<RectTransform>();
  rt->Stretch();
  ExpectRect(rt->CanvasRect(), 40, 100, 300, 400);
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  EXPECT_EQ(rt->offsetMin(), glm::vec2(10, 20));
  EXPECT_EQ(rt->offsetMax(), glm::vec2(-30, -40));
  // The parent covers (40, 100) to (340, 500). Left is 40 + 10, and top is 100 + 40 because
  // offsetMax holds the top edge; the width is 300 - 10 - 30 and the height 400 - 20 - 40.
  ExpectRect(rt->CanvasRect(), 50, 140, 260, 340);
  EXPECT_EQ(rt->size(), glm::vec2(260, 340));
}

TEST_F(RectTransformTest, ScaleShrinksAboutThePivotForTheObjectAndItsChildren) {
  GameObject* parent = Box("Popup", 100, 100, 200, 200);
  auto* prt = parent->GetComponent<RectTransform>();
  // Moving the pivot to the centre would shift the rectangle, so the position is set anew to keep
  // its corner at (100, 100).
  prt->pivot = {0.5f, 0.5f};
  prt->anchoredPosition = {200, -200};  // pivot at (200, 200) from the top left
  ExpectRect(prt->CanvasRect(), 100, 100, 200, 200);
  parent->transform.localScale = {0.5f, 0.5f, 1};
  // The pivot stays at (200, 200) and the half sizes shrink from 100 to 50, so the corner moves to
  // (150, 150).
  ExpectRect(prt->CanvasRect(), 150, 150, 100, 100);
  GameObject* child = Box("Icon", 0, 0, 100, 100, parent);
  ExpectRect(child->GetComponent<RectTransform>()->CanvasRect(), 150, 150, 50, 50);
}

TEST_F(RectTransformTest, ObjectsWithoutARectTransformPassTheirParentsOn) {
  GameObject* panel = Box("Panel", 10, 20, 100, 100);
  GameObject* group = CreateGameObject("Group", &panel->transform);
  GameObject* leaf = CreateGameObject("Leaf", &group->transform);
  auto* rt = leaf->AddComponent<RectTransform>();
  rt->Stretch();
  ExpectRect(rt->CanvasRect(), 10, 20, 100, 100);
  // Group has no rectangle of its own, so it answers with that of Panel.
  ExpectRect(CanvasRectOf(*group), 10, 20, 100, 100);
}

// A tall phone with a notch and a home bar: the interface keeps to the safe area, its
// edges' controls on the safe area's edges (and pressed there); a backdrop may cover the
// whole screen, and what sits on the camera's picture is placed on the design screen
// where the camera draws it (its top at the safe area's).
TEST_F(RectTransformTest, ATallScreenPlacesChildrenOnItsSafeAreaOrThePartTheyName) {
  Screen::Set({540, 1170}, {0, 65, 540, 1058});
  struct Case {
    const char* what;
    glm::vec2 anchor;  // anchors and pivot
    const ScreenPart* part;
    UIRect expect;
  };
  const ScreenPart whole = ScreenPart::Whole, design = ScreenPart::Design;
  const Case cases[] = {
      {"top left", {0, 1}, nullptr, {0, 65, 100, 50}},
      {"bottom right", {1, 0}, nullptr, {440, 1073, 100, 50}},
      {"centred: the safe area's middle", {0.5f, 0.5f}, nullptr, {220, 569, 100, 50}},
      {"the whole screen's top left", {0, 1}, &whole, {0, 0, 100, 50}},
      {"the whole screen's bottom", {0.5f, 0}, &whole, {220, 1120, 100, 50}},
      {"the camera picture's top left", {0, 1}, &design, {0, 65, 100, 50}},
      {"the camera picture's bottom", {0.5f, 0}, &design, {220, 975, 100, 50}},
  };
  for (const Case& c : cases) {
    GameObject* o = CreateGameObject(c.what, &canvas->transform);
    o->AddComponent<RectTransform>()->Place(c.anchor, {0, 0}, {100, 50});
    if (c.part) o->AddComponent<ScreenArea>()->part = *c.part;
    const UIRect r = o->GetComponent<RectTransform>()->CanvasRect();
    EXPECT_NEAR(r.x, c.expect.x, 1e-3) << c.what;
    EXPECT_NEAR(r.y, c.expect.y, 1e-3) << c.what;
    EXPECT_NEAR(r.width, c.expect.width, 1e-3) << c.what;
    EXPECT_NEAR(r.height, c.expect.height, 1e-3) << c.what;
  }
  GameObject* backdrop = CreateGameObject("Backdrop", &canvas->transform);
  backdrop->AddComponent<RectTransform>()->Stretch();
  backdrop->AddComponent<ScreenArea>();
  ExpectRect(backdrop->GetComponent<RectTransform>()->CanvasRect(), 0, 0, 540, 1170);
  EXPECT_EQ(backdrop->GetComponent<RectTransform>()->size(), glm::vec2(540, 1170));
  // Deeper down, and under a scaled parent, the whole screen is still the whole screen.
  GameObject* panel = Box("Panel", 100, 300, 200, 200);
  panel->transform.localScale = {0.5f, 0.5f, 1};
  GameObject* deep = CreateGameObject("Deep", &panel->transform);
  deep->AddComponent<RectTransform>()->Stretch();
  deep->AddComponent<ScreenArea>();
  ExpectRect(deep->GetComponent<RectTransform>()->CanvasRect(), 0, 0, 540, 1170);
  GameObject* inner = Box("Inner", 10, 10, 50, 50, panel);
  ExpectRect(inner->GetComponent<RectTransform>()->CanvasRect(), 105, 370, 25, 25);  // the panel is on the safe area

  Button* low = MakeButton("Low", 0, 0);
  auto* rt = low->gameObject().GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.0f};
  rt->anchoredPosition = {0, 0};
  Frame();
  EXPECT_EQ(UISystem::Raycast({270, 1100}), low->gameObject().GetComponent<UIImage>()) << "pressed where it is drawn";
  EXPECT_NE(UISystem::Raycast({270, 1140}), low->gameObject().GetComponent<UIImage>()) << "nothing under the home bar";
}

}  // namespace
}  // namespace qh::test
