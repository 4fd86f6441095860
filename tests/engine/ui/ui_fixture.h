#pragma once
// A 540x960 canvas and builders for the UI tests.
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "engine_fixture.h"

namespace qh::test {

class UITest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UISystem::Reset();
    canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    Frame();
  }
  void TearDown() override {
    UISystem::Reset();
    Screen::Reset();
    EngineTest::TearDown();
  }
  // A child with a rectangle placed by its top-left corner in canvas pixels (y down).
  GameObject* Box(const std::string& name, float x, float y, float w, float h, GameObject* parent = nullptr) {
    GameObject* o = CreateGameObject(name, &(parent ? parent : canvas)->transform);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 1.0f};  // top left
    rt->anchoredPosition = {x, -y};
    rt->sizeDelta = {w, h};
    return o;
  }
  Button* MakeButton(const std::string& name, float x, float y, float w = 100, float h = 50) {
    GameObject* o = Box(name, x, y, w, h);
    o->AddComponent<UIImage>();
    return o->AddComponent<Button>();
  }
  // Touch: down at p this frame, up the next.
  void Tap(glm::vec2 p) {
    Input::FingerDown(0, p);
    Frame();
    Input::FingerUp(0);
    Frame();
  }

  GameObject* canvas = nullptr;
};

}  // namespace qh::test
