// Scroll views: the normalised position past 1 while pulled, and the frame of release.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/mask.h"
#include "ui_fixture.h"

namespace qh::test {
namespace {

// Reads the list as the ranking panel does: in Update, with the pointer's release.
class PullWatcher : public Behaviour {
  QH_TYPE(PullWatcher)
 public:
  ScrollRect* scroll = nullptr;
  float seen = 0.0f;
  bool releasedPastThreshold = false;
  void Update() override {
    seen = scroll->verticalNormalizedPosition();
    if (Input::GetMouseButtonUp(0) && seen > 1.1f) releasedPastThreshold = true;
  }
};

class ScrollRectTest : public UITest {
 protected:
  // A viewport 540 x 600 at y 100, with a content list of the given height.
  ScrollRect* MakeList(float contentHeight) {
    GameObject* view = Box("LeaderBoardRect", 0, 100, 540, 600);
    view->AddComponent<UIImage>();
    view->AddComponent<Mask>()->showMaskGraphic = false;
    GameObject* content = CreateGameObject("Content", &view->transform);
    auto* crt = content->AddComponent<RectTransform>();
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    crt->pivot = {0.5f, 1};
    crt->sizeDelta = {0, contentHeight};
    auto* s = view->AddComponent<ScrollRect>();
    s->content = crt;
    s->viewport = view->GetComponent<RectTransform>();
    watcher = CreateGameObject("Ranking")->AddComponent<PullWatcher>();
    watcher->scroll = s;
    return s;
  }
  // Press at y 200, drag down by `pull` pixels over a few frames, hold one more frame
  // (the pointer is handled after Update, so Update reads a move one frame later).
  void PullDown(float pull) {
    Input::FingerDown(0, {270, 200});
    Frame();
    for (int i = 1; i <= 5; ++i) {
      Input::FingerMove(0, {270, 200 + pull * i / 5.0f});
      Frame();
    }
    Frame();
  }
  PullWatcher* watcher = nullptr;
};

TEST_F(ScrollRectTest, AtRestTheTopOfTheListIsOne) {
  ScrollRect* s = MakeList(3000);
  EXPECT_FLOAT_EQ(s->verticalNormalizedPosition(), 1.0f);
  s->SetVerticalNormalizedPosition(0.0f);
  EXPECT_NEAR(s->verticalNormalizedPosition(), 0.0f, 1e-5);
  EXPECT_NEAR(s->content->anchoredPosition.y, 2400.0f, 1e-3);  // scrolled to the bottom
  s->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(s->verticalNormalizedPosition(), 0.5f, 1e-5);
}

TEST_F(ScrollRectTest, PullingAShortListDownPassesOnePointOne) {
  ScrollRect* s = MakeList(300);  // shorter than the view
  PullDown(90);                   // 1 + 90 / max(300 - 600, 600) = 1.15
  EXPECT_NEAR(s->pull(), 90.0f, 1e-3);
  EXPECT_NEAR(watcher->seen, 1.15f, 1e-4);
  EXPECT_GT(s->verticalNormalizedPosition(), 1.1f);
}

TEST_F(ScrollRectTest, PullingALongListDownPassesOnePointOne) {
  ScrollRect* s = MakeList(3000);
  PullDown(300);  // 1 + 300 / (3000 - 600) = 1.125
  EXPECT_NEAR(s->verticalNormalizedPosition(), 1.125f, 1e-4);
  EXPECT_GT(watcher->seen, 1.1f);
}

TEST_F(ScrollRectTest, TheFrameOfReleaseStillReadsThePullThenItSpringsBack) {
  ScrollRect* s = MakeList(3000);
  PullDown(300);
  Input::FingerUp(0);
  Frame();  // release: Update still sees the pull; the spring starts after Update
  EXPECT_TRUE(watcher->releasedPastThreshold);
  EXPECT_NEAR(watcher->seen, 1.125f, 1e-4);
  EXPECT_LT(s->verticalNormalizedPosition(), 1.125f);
  Frame(60);
  EXPECT_NEAR(s->verticalNormalizedPosition(), 1.0f, 1e-3);
  EXPECT_FALSE(s->dragging());
}

TEST_F(ScrollRectTest, ScrollingUpIntoALongListReadsBelowOne) {
  ScrollRect* s = MakeList(3000);
  Input::FingerDown(0, {270, 600});
  Frame();
  for (int i = 1; i <= 4; ++i) {
    Input::FingerMove(0, {270, 600 - 120.0f * i});
    Frame();
  }
  EXPECT_NEAR(s->verticalNormalizedPosition(), 1.0f - 480.0f / 2400.0f, 1e-4);
  Input::FingerUp(0);
  Frame(120);  // inertia carries it a little further, within the list
  EXPECT_LT(s->verticalNormalizedPosition(), 0.8f);
  EXPECT_GE(s->verticalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollRectTest, ADragThatStartsOnAButtonInsideTheListPressesNothing) {
  ScrollRect* s = MakeList(3000);
  GameObject* row = CreateGameObject("Row", &s->content->gameObject().transform);
  auto* rrt = row->AddComponent<RectTransform>();
  rrt->anchorMin = rrt->anchorMax = rrt->pivot = {0, 1};
  rrt->sizeDelta = {540, 100};
  row->AddComponent<UIImage>();
  int clicks = 0;
  row->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
  PullDown(200);
  Input::FingerUp(0);
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(watcher->seen, 1.08f);
  Frame(60);
  Tap({270, 150});  // a plain tap on the row does click
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollRectTest, TheMaskClipsPressesOutsideTheView) {
  ScrollRect* s = MakeList(3000);
  GameObject* row = CreateGameObject("Far", &s->content->gameObject().transform);
  auto* rrt = row->AddComponent<RectTransform>();
  rrt->anchorMin = rrt->anchorMax = rrt->pivot = {0, 1};
  rrt->anchoredPosition = {0, -700};  // at y 800 on screen, below the view's bottom (700)
  rrt->sizeDelta = {540, 100};
  row->AddComponent<UIImage>();
  EXPECT_EQ(UISystem::Raycast({270, 750}), nullptr);
  const auto items = UISystem::DrawList(*canvas->GetComponent<Canvas>());
  bool clippedRow = false;
  for (auto& it : items)
    if (&it.graphic->gameObject() == row) clippedRow = it.clipped && it.clip.yMax() <= 700.0f + 1e-3f;
  EXPECT_TRUE(clippedRow);
}

}  // namespace
}  // namespace qh::test
