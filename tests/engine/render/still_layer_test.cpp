// Surfaces that keep still are drawn once and copied under later frames: the copy must
// look exactly like drawing them, hold their depth for what moves, and give way at once
// to any change that shows in their pixels.
#include <cmath>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/ui/screen.h"
#include "tests/engine/render/render_fixture.h"

namespace qh::test {
namespace {

// Longer than a surface has to keep still to join the copy.
constexpr int kSettle = 45;

class StillLayerTest : public RenderTest {
 public:  // the cases below change the scene through these
  // A lit desk filling the view and a small marker in front of it that moves every frame.
  void Build() {
    World::Get().Reset();
    RenderSettings::ambientLight = {0.3f, 0.3f, 0.3f, 1.0f};
    camera_ = AddCamera();
    // Travels along +Z: onto the face turned to the camera.
    light_ = CreateGameObject("Light")->AddComponent<Light>();
    light_->intensity = 0.5f;  // short of white, so dimmer light and ambient both show
    desk_ = AddPanel("Desk", {0, 0, 0}, 4.0f, Colors::White);
    desk_->material->unlit = false;
    texture_ = SolidTexture("white", 255, 255, 255);
    desk_->material->mainTexture = texture_;
    marker_ = AddPanel("Marker", {-1.0f, 0, -1.0f}, 0.3f, {1.0f, 0.0f, 0.0f, 1.0f});
  }
  Image Step() {
    ++frames_;
    for (MeshRenderer* r : {marker_, behind_})
      if (r) r->transform().localPosition.y = 0.001f * static_cast<float>(frames_);
    return Frame();
  }
  void Settle() {
    for (int i = 0; i < kSettle; ++i) Step();
  }
  Camera* camera_ = nullptr;
  Light* light_ = nullptr;
  MeshRenderer* desk_ = nullptr;
  MeshRenderer* marker_ = nullptr;
  MeshRenderer* behind_ = nullptr;  // moving too, behind the desk
  std::shared_ptr<Texture> texture_;
  int frames_ = 0;
};

TEST_F(StillLayerTest, CopyLooksExactlyLikeDrawing) {
  Build();
  marker_->gameObject().SetActive(false);
  const Image drawn = Step();
  Settle();
  EXPECT_EQ(window_->renderStats().meshes, 0) << "the still desk comes from the copy";
  const Image copied = Step();
  ASSERT_EQ(copied.rgba.size(), drawn.rgba.size());
  EXPECT_TRUE(copied.rgba == drawn.rgba);
}

// A screen shake slides the picture without moving the view: the still desk stays in the
// layer and is copied slid by whole pixels, as the slid view would draw it.
TEST_F(StillLayerTest, AScreenShakeSlidesTheCopyAndKeepsTheLayer) {
  Build();
  marker_->gameObject().SetActive(false);
  Settle();
  const Image steady = Step();
  camera_->screenShake = {14.0f, -9.0f};
  const Image slid = Step();
  EXPECT_EQ(window_->renderStats().meshes, 0) << "the desk still comes from the copy";
  const int dx = static_cast<int>(std::lround(14.0f * slid.width / Screen::size().x));
  const int dy = static_cast<int>(std::lround(-9.0f * slid.height / Screen::size().y));
  ASSERT_NE(dx, 0);
  int off = 0, compared = 0;
  for (int y = 40; y < slid.height - 40; y += 7)
    for (int x = 40; x < slid.width - 40; x += 7) {
      const Rgb a = PixelAt(steady, x - dx, y - dy), b = PixelAt(slid, x, y);
      off += std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
      ++compared;
    }
  EXPECT_EQ(off, 0) << "of " << compared << " pixels";
  camera_->screenShake = {0.0f, 0.0f};
  EXPECT_TRUE(Step().rgba == steady.rgba) << "and back in place";
}

TEST_F(StillLayerTest, MovingThingsAreDrawnOverTheCopyAndBehindItsDepth) {
  Build();
  // Larger than the marker, so it would show around it if the desk's depth were missing.
  behind_ = AddPanel("Behind", {0.8f, 0, 1.0f}, 0.6f, {0.0f, 0.0f, 1.0f, 1.0f});
  Settle();
  const glm::ivec2 before = ScreenOf(*camera_, marker_->transform().position());
  marker_->transform().localPosition.x = 1.0f;
  const Image img = Step();
  const glm::ivec2 after = ScreenOf(*camera_, marker_->transform().position());
  const glm::ivec2 behind = ScreenOf(*camera_, behind_->transform().position() + glm::vec3(0.0f, 0.5f, 0.0f));
  const Rgb desk = PixelAt(img, 40, 900);
  EXPECT_GT(PixelAt(img, after.x, after.y).r, 200);
  EXPECT_LT(PixelAt(img, after.x, after.y).g, 40);
  EXPECT_EQ(PixelAt(img, before.x, before.y).g, desk.g) << "no trail where the marker was";
  EXPECT_EQ(PixelAt(img, behind.x, behind.y).b, desk.b) << "what lies behind the desk stays hidden";
}

// The layer's depth is copied only where something is drawn over it: whatever moves, and
// its shadow, still meets the still surfaces' depth as if everything were drawn afresh,
// seen from above a desk with a block standing on it.
TEST_F(StillLayerTest, WhatIsDrawnOverTheCopyMeetsItsDepthAsDrawnAfresh) {
  struct Case {
    const char* name;
    glm::vec3 at;  // the moving cube's centre; the desk is the plane y = 0
    bool orthographic = false;
  };
  const Case cases[] = {
      {"under the desk", {0.6f, -0.5f, 0.0f}},
      {"through the desk", {0.6f, 0.0f, 0.0f}},
      {"above the desk", {0.6f, 1.5f, 0.0f}},
      {"low, behind the block", {-0.5f, 0.3f, 1.6f}},
      {"low, in front of the block", {-0.5f, 0.3f, -0.6f}},
      {"high over the block, its shadow on it", {-0.5f, 2.5f, 0.5f}},
      {"above the desk, orthographic", {0.6f, 1.5f, 0.0f}, true},
      {"low, behind the block, orthographic", {-0.5f, 0.3f, 1.6f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().Reset();
    RenderSettings::ambientLight = {0.4f, 0.4f, 0.4f, 1.0f};
    Camera* cam = AddCamera();
    cam->transform().localPosition = {0.0f, 6.0f, -6.0f};
    cam->transform().localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));
    cam->orthographic = c.orthographic;
    cam->orthographicSize = 4.0f;
    Light* light = CreateGameObject("Light")->AddComponent<Light>();
    light->transform().localRotation = glm::angleAxis(glm::radians(80.0f), glm::vec3(1, 0, 0));
    MeshRenderer* desk = AddPanel("Desk", {0, 0, 0}, 12.0f, {0.8f, 0.6f, 0.4f, 1.0f});
    desk->transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    auto cube = [](const char* name, glm::vec3 at, float half, Color color) {
      GameObject* o = CreateGameObject(name);
      o->transform.localPosition = at;
      auto* r = o->AddComponent<MeshRenderer>(std::make_shared<Mesh>(name, CubeData(half)),
                                             std::make_shared<Material>(name, color));
      r->castShadows = true;
      return r;
    };
    cube("Block", {-0.5f, 0.6f, 0.5f}, 0.6f, {0.2f, 0.7f, 0.3f, 1.0f});
    MeshRenderer* mover = cube("Mover", c.at, 0.4f, {0.9f, 0.2f, 0.2f, 1.0f});
    // Never still: it steps aside and back every frame.
    int frame = 0;
    auto step = [&] {
      mover->transform().localPosition = c.at + glm::vec3(frame++ % 2 ? 0.15f : 0.0f, 0.0f, 0.0f);
      return Frame();
    };
    const Image afresh = step();  // nothing has kept still yet: all drawn directly
    for (int i = 0; i < kSettle; ++i) step();
    const Image layered = step();
    EXPECT_EQ(window_->renderStats().meshes, 1) << "desk and block come from the copy";
    EXPECT_TRUE(layered.rgba == afresh.rgba);
  }
}

// A small still thing in the layer that moves away is cleared and redrawn only where it
// was; one that comes to rest is drawn into the layer: either way the frame is what
// drawing everything afresh gives.
TEST_F(StillLayerTest, SmallThingsLeavingAndJoiningLookLikeDrawingAfresh) {
  Build();
  MeshRenderer* note = AddPanel("Note", {0.6f, -0.8f, -0.5f}, 0.25f, {0.0f, 0.8f, 0.2f, 1.0f});
  Settle();
  auto afresh = [this] {
    // A new background under the desk redraws all of it; nothing else changes.
    Color& bg = camera_->backgroundColor;
    bg.r = bg.r > 0.5f ? 0.0f : 1.0f;
    return Frame();
  };
  const glm::ivec2 was = ScreenOf(*camera_, note->transform().position());
  note->transform().localPosition.x = -0.6f;
  const Image moved = Frame();
  EXPECT_TRUE(moved.rgba == afresh().rgba) << "the note moved";
  EXPECT_EQ(PixelAt(moved, was.x, was.y).g, PixelAt(moved, 40, 900).g) << "no ghost where it was";
  for (int i = 0; i < kSettle; ++i) Frame();
  const Image rested = Frame();
  EXPECT_TRUE(rested.rgba == afresh().rgba) << "the note came to rest again";
}

// The notes laid out for a new game join the copy within a few frames; a thing that has
// moved waits longer, so one that stops now and then is not drawn into it each time.
TEST_F(StillLayerTest, NewcomersJoinSoonWhatHasMovedWaits) {
  Build();
  Settle();
  MeshRenderer* note = AddPanel("Note", {0.6f, -0.8f, -0.5f}, 0.25f, {0.0f, 0.8f, 0.2f, 1.0f});
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_EQ(window_->renderStats().meshes, 1) << "the new note is in the copy; only the marker is drawn";
  note->transform().localPosition.x = -0.6f;
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_EQ(window_->renderStats().meshes, 2) << "the note moved: drawn on its own for a while";
}

TEST_F(StillLayerTest, AnyChangeThatShowsIsDrawnTheNextFrame) {
  struct Case {
    const char* name;
    std::function<void(StillLayerTest&)> change;
    std::function<bool(Rgb before, Rgb after)> shows;
  };
  auto gone = [](Rgb, Rgb a) { return a.luma() < 5; };
  const Case cases[] = {
      {"material colour", [](StillLayerTest& t) { t.desk_->material->color = {1, 0, 0, 1}; },
       [](Rgb, Rgb a) { return a.r > 100 && a.g < 20; }},
      {"renderer colour", [](StillLayerTest& t) { t.desk_->SetColor({0, 1, 0, 1}); },
       [](Rgb, Rgb a) { return a.g > 100 && a.r < 20; }},
      {"new pixels in its texture", [](StillLayerTest& t) { t.texture_->SetImage(SolidTexture("b", 0, 0, 255)->image()); },
       [](Rgb, Rgb a) { return a.b > 100 && a.r < 20; }},
      {"another texture", [](StillLayerTest& t) { t.desk_->material->mainTexture = SolidTexture("g", 0, 255, 0); },
       [](Rgb, Rgb a) { return a.g > 100 && a.r < 20; }},
      {"moved away", [](StillLayerTest& t) { t.desk_->transform().localPosition.x = 100.0f; }, gone},
      {"reshaped mesh",
       [](StillLayerTest& t) {
         MeshData m;
         AddQuad(m, {3.0f, 0.0f, 0.0f}, {0.5f, 0, 0}, {0, 0.5f, 0});
         AddQuad(m, {3.0f, 0.0f, 0.0f}, {-0.5f, 0, 0}, {0, 0.5f, 0});
         t.desk_->mesh->SetData(std::move(m));
       },
       gone},
      {"renderer disabled", [](StillLayerTest& t) { t.desk_->enabled = false; }, gone},
      {"object inactive", [](StillLayerTest& t) { t.desk_->gameObject().SetActive(false); }, gone},
      {"camera turned away",
       [](StillLayerTest& t) { t.camera_->transform().localRotation = glm::angleAxis(3.14159f, glm::vec3(0, 1, 0)); },
       gone},
      {"light dimmed", [](StillLayerTest& t) { t.light_->intensity = 0.0f; },
       [](Rgb b, Rgb a) { return a.luma() + 40 < b.luma(); }},
      {"ambient darker", [](StillLayerTest&) { RenderSettings::ambientLight = {0, 0, 0, 1}; },
       [](Rgb b, Rgb a) { return a.luma() + 40 < b.luma(); }},
      {"background under a smaller desk",
       [](StillLayerTest& t) {
         t.camera_->backgroundColor = {0, 0, 1, 1};
         t.desk_->transform().localScale = {0.1f, 0.1f, 1.0f};
       },
       [](Rgb, Rgb a) { return a.b > 200 && a.r < 20; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    Settle();
    // A corner pixel: the marker never crosses it, a shrunk desk leaves it.
    const Rgb before = PixelAt(Step(), 40, 900);
    c.change(*this);
    const Rgb after = PixelAt(Step(), 40, 900);
    EXPECT_TRUE(c.shows(before, after)) << "before " << before.r << "," << before.g << "," << before.b << " after "
                                        << after.r << "," << after.g << "," << after.b;
  }
}

}  // namespace
}  // namespace qh::test
