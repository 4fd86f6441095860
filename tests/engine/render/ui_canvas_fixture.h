#pragma once
// A render test with a camera and an empty canvas, and boxes placed on it in reference
// pixels from the top left, for tests that draw the interface through the real renderer.
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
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
  Text* AddLabel(const std::string& name, UIRect r, const std::string& text, int size, Color c, TextAnchor alignment,
                 GameObject* parent) {
    auto* t = Box(name, r, parent)->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->alignment = alignment;
    return t;
  }
  // Pixels in a rectangle (frame pixels) that pass a test.
  template <class F>
  static int Count(const Image& img, UIRect r, F&& pass) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) n += pass(PixelAt(img, x, y)) ? 1 : 0;
    return n;
  }
  static bool Red(Rgb p) { return p.r > 180 && p.g < 70 && p.b < 70; }

  GameObject* canvas_ = nullptr;
};

}  // namespace qh::test
