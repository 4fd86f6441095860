// Vertical layout groups stack their active children from the top and fit their height,
// rows added during a frame included, before the pointer or the drawing sees them.
#include <gtest/gtest.h>

#include "engine/ui/layout_group.h"
#include "ui_fixture.h"

namespace qh::test {
namespace {

class LayoutGroupTest : public UITest {
 protected:
  GameObject* Row(GameObject* parent, const std::string& name, float height, float pivotY = 1.0f) {
    GameObject* o = CreateGameObject(name, &parent->transform);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = {0.0f, 1.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->pivot = {0.5f, pivotY};
    rt->sizeDelta = {0.0f, height};
    return o;
  }
};

TEST_F(LayoutGroupTest, StacksActiveChildrenFromTheTopAndFitsItsHeight) {
  GameObject* list = Box("List", 20, 100, 300, 10);
  auto* group = list->AddComponent<VerticalLayoutGroup>();
  group->paddingTop = 8;
  group->paddingBottom = 4;
  group->spacing = 6;
  Row(list, "A", 50);
  Row(list, "B", 30, 0.5f);  // a centred pivot lands at the same place
  Row(list, "Hidden", 40)->SetActive(false);
  GameObject* plain = CreateGameObject("NoRect", &list->transform);  // not laid out
  (void)plain;
  Row(list, "C", 20, 0.0f);
  Frame();
  struct Case {
    const char* name;
    float top;  // canvas y of the row's top edge
    float height;
  } cases[] = {{"A", 108, 50}, {"B", 164, 30}, {"C", 200, 20}};
  for (const Case& c : cases) {
    const UIRect r = Find(c.name)->GetComponent<RectTransform>()->CanvasRect();
    EXPECT_FLOAT_EQ(r.y, c.top) << c.name;
    EXPECT_FLOAT_EQ(r.height, c.height) << c.name;
    EXPECT_FLOAT_EQ(r.width, 300.0f) << c.name;
  }
  EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->CanvasRect().height, 8 + 50 + 6 + 30 + 6 + 20 + 4);

  // A row added by game code lands at the end within the same frame.
  Row(list, "D", 10);
  Frame();
  EXPECT_FLOAT_EQ(Find("D")->GetComponent<RectTransform>()->CanvasRect().y, 226.0f);
  EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->CanvasRect().height, 8 + 50 + 6 + 30 + 6 + 20 + 6 + 10 + 4);
}

TEST_F(LayoutGroupTest, WithoutFitTheHeightIsLeftAlone) {
  GameObject* list = Box("List", 0, 0, 200, 500);
  list->AddComponent<VerticalLayoutGroup>()->fitHeight = false;
  Row(list, "A", 50);
  Frame();
  EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->CanvasRect().height, 500.0f);
  EXPECT_FLOAT_EQ(Find("A")->GetComponent<RectTransform>()->CanvasRect().y, 0.0f);
}

}  // namespace
}  // namespace qh::test
