// Canvas groups: a panel that is active can still be faded out and locked, so the game
// may show it at once while the player sees and touches it only later.
#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "ui_fixture.h"

namespace qh::test {
namespace {

class CanvasGroupTest : public UITest {};

TEST_F(CanvasGroupTest, GroupsFadeAndLockEverythingBelowThem) {
  GameObject* panel = Box("Panel", 0, 0, 400, 400);
  panel->AddComponent<UIImage>();
  GameObject* inner = Box("Inner", 0, 0, 300, 300, panel);
  Button* ok = Box("Ok", 10, 10, 100, 50, inner)->AddComponent<Button>();
  ok->gameObject().AddComponent<UIImage>();
  int clicks = 0;
  ok->onClick.AddListener([&] { ++clicks; });
  auto* outer = panel->AddComponent<CanvasGroup>();
  auto* nested = inner->AddComponent<CanvasGroup>();

  struct Case {
    float outerAlpha, innerAlpha;
    bool outerLive, innerLive;
    float drawnAlpha;
    bool pressable;
  };
  const Case cases[] = {
      {1.0f, 1.0f, true, true, 1.0f, true},
      {0.5f, 0.5f, true, true, 0.25f, true},  // alphas multiply
      {0.0f, 1.0f, false, true, 0.0f, false},  // a locked parent locks the children
      {1.0f, 1.0f, true, false, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawnAlpha);
    outer->alpha = c.outerAlpha;
    nested->alpha = c.innerAlpha;
    outer->interactable = outer->blocksRaycasts = c.outerLive;
    nested->interactable = nested->blocksRaycasts = c.innerLive;
    float drawn = -1.0f;
    for (const UIDrawItem& item : UISystem::DrawList(*canvas->GetComponent<Canvas>()))
      if (item.graphic->gameObject().name == "Ok") drawn = item.alpha;
    EXPECT_FLOAT_EQ(drawn, c.drawnAlpha);
    EXPECT_EQ(CanvasGroup::AlphaOf(ok->gameObject()), c.drawnAlpha);
    std::string error;
    EXPECT_EQ(UISystem::Press("Ok", &error), c.pressable) << error;
    const int before = clicks;
    Tap({20, 20});
    EXPECT_EQ(clicks > before, c.pressable) << "a tap on the control";
    clicks = 0;
  }
}

}  // namespace
}  // namespace qh::test
