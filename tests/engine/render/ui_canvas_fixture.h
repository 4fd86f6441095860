#pragma once
// A render test with a camera and an empty canvas, and boxes placed on it in reference
// pixels from the top left, for tests that draw the interface through the real renderer.
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/render_fixture.h"

namespace qh::test {

class UiCanvasTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    UISystem::Reset();
    AddCamera({0, 0, 0, 1});
    canvas_ = CreateGameObject("Canvas");
    canvas_->AddComponent<Canvas>();
    canvas_->AddComponent<RectTransform>();
  }
  void TearDown() override {
    UISystem::Reset();
    RenderTest::TearDown();
  }
  GameObject* Box(const std::string& name, UIRect r, GameObject* parent = nullptr) {
    GameObject* o = CreateGameObject(name, &(parent ? parent : canvas_)->transform);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 1.0f};
    rt->anchoredPosition = {r.x, -r.y};
    rt->sizeDelta = {r.width, r.height};
    return o;
  }

  GameObject* canvas_ = nullptr;
};

}  // namespace qh::test
