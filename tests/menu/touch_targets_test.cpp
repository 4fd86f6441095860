// On the smallest phone screen the game is made for (320x568 CSS pixels), every control
// the player can press takes a fingertip's press: 44 CSS pixels each way about its centre
// reach it, as the browser build sets the interface's touch size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/viewport.h"
#include "start_fixture.h"

namespace qh::test {
namespace {

// 44 CSS pixels in reference pixels on a 320x568 screen.
const float kFingertip =
    44.0f / std::min(320.0f / Viewport::kReferenceWidth, 568.0f / Viewport::kReferenceHeight);

const Selectable* ControlOf(Graphic* g) {
  for (GameObject* o = g ? &g->gameObject() : nullptr; o; o = o->parent())
    if (auto* s = o->GetComponent<Selectable>(); s && s->isActiveAndEnabled()) return s;
  return nullptr;
}

class TouchTargets : public StartTest {
 protected:
  void SetUp() override {
    StartTest::SetUp();
    UISystem::SetMinimumTouchSize(kFingertip);
  }
  void TearDown() override {
    UISystem::SetMinimumTouchSize(0.0f);
    StartTest::TearDown();
  }

  // Every control pressable now and drawn whole on screen, with the points a fingertip's
  // width away from its centre that press something else (or nothing).
  std::vector<std::string> TooSmall(const std::string& screen) {
    std::vector<std::string> out;
    for (Canvas* canvas : UISystem::Canvases()) {
      for (const UIDrawItem& item : UISystem::DrawList(*canvas)) {
        const Selectable* control = ControlOf(item.graphic);
        if (!control || &control->gameObject() != &item.graphic->gameObject() || !control->IsInteractable() ||
            !item.raycasts || !item.graphic->raycastTarget || item.alpha <= 0.0f)
          continue;
        const UIRect& r = item.rect;
        if (item.clipped && !(item.clip.Contains({r.x, r.y}) && item.clip.Contains({r.xMax(), r.yMax()}))) continue;
        const float h = kFingertip * 0.5f - 0.5f;
        const glm::vec2 c = r.center();
        if (ControlOf(UISystem::Raycast(c)) != control) continue;  // under a panel: not pressable now
        for (glm::vec2 p : {c + glm::vec2(-h, 0), c + glm::vec2(h, 0), c + glm::vec2(0, -h), c + glm::vec2(0, h)}) {
          if (ControlOf(UISystem::Raycast(p)) == control) continue;
          out.push_back(screen + ": " + control->gameObject().name + " (" + std::to_string(int(r.width)) + "x" +
                        std::to_string(int(r.height)) + ") misses " + std::to_string(int(p.x)) + "," +
                        std::to_string(int(p.y)));
          break;
        }
      }
    }
    return out;
  }
};

TEST_F(TouchTargets, EveryControlOfTheMenuAndItsPanelsTakesAFingertip) {
  std::vector<std::string> misses;
  auto add = [&](std::vector<std::string> more) { misses.insert(misses.end(), more.begin(), more.end()); };
  LoadStart();
  add(TooSmall("menu"));
  OpenShop();
  add(TooSmall("shop"));
  LoadStart();
  OpenRanking();
  Frame(3);
  add(TooSmall("ranking"));
  LoadStart();
  Press("SettingsBtn");
  Frame();
  add(TooSmall("settings"));
  std::string all;
  for (const auto& m : misses) all += m + "\n";
  EXPECT_TRUE(misses.empty()) << all;
}

TEST_F(TouchTargets, EveryControlOfPlayItsPauseAndTheRegistrationTakesAFingertip) {
  std::vector<std::string> misses;
  auto add = [&](std::vector<std::string> more) { misses.insert(misses.end(), more.begin(), more.end()); };
  std::vector<Player> board = Ladder(30, 3000, 50);
  Seed(board);
  GameManager& g = LoadPlay();
  Frame(30);
  add(TooSmall("play"));
  g.currentScore = 5000;
  g.Lose();
  RunUntil(Time::timeAsDouble() + 2.0);  // the beat after the cut, then the panel
  add(TooSmall("registration"));
  std::string error;
  ASSERT_TRUE(PressWhenShown("RegSkipBtn", &error)) << error;
  RunUntil(Time::timeAsDouble() + 1.0);
  add(TooSmall("not placed"));
  std::string all;
  for (const auto& m : misses) all += m + "\n";
  EXPECT_TRUE(misses.empty()) << all;
}

}  // namespace
}  // namespace qh::test
