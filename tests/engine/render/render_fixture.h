/*
 * Opens an offscreen window for each test, builds small scenes and reads the drawn pixels back. A
 * test adds a camera and panels, calls Frame to run one loop step and fetch the picture, then
 * looks at colours with PixelAt, using ScreenOf to find where a world point landed. The mesh and
 * texture helpers build their data in code, so no asset files are needed. World, Time and Input
 * are shared by the whole process, so SetUp and TearDown reset them around each test.
 */
#pragma once
// A real window and renderer for pixel checks. Without a display the tests report
// skipped; with one, failing to open a window is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/image/image.h"
#include "engine/input/input.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/sdl/window_platform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace qh::test {

// An empty DISPLAY counts as no display, the same as one that is not set.
inline bool HaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
  // The weights add up to 1000, so grey keeps its value: 255, 255, 255 gives 255. Pure yellow
  // gives 225, as the division drops the fraction.
  int luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

inline Rgb PixelAt(const Image& img, int x, int y) {
  // x and y must lie inside the image. The fourth byte, alpha, is left out.
  const std::uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}

// One flat face, u x v pointing out of it, uvs over [0, 1].
inline void AddQuad(MeshData& m, glm::vec3 centre, glm::vec3 u, glm::vec3 v) {
  // u and v are half edges, so the face measures 2|u| by 2|v|. Swapping them or turning one round
  // flips the normal and the winding together.
  const glm::vec3 n = glm::normalize(glm::cross(u, v));
  // Indices count from the vertices already present, so several quads can go into one mesh.
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  const glm::vec2 k[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const glm::vec2& c : k) {
    m.positions.push_back(centre + u * c.x + v * c.y);
    m.normals.push_back(n);
    // Maps a corner from -1..1 to 0..1: (-1, 1) becomes (0, 1).
    m.uvs.push_back(c * 0.5f + 0.5f);
  }
  // Two triangles share the diagonal from corner 0 to corner 2, both counter-clockwise when seen
  // from the side the normal points to.
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// h is half the edge length. Each u x v points away from the centre: for the first face (0, 0, -h)
// x (0, h, 0) is (h * h, 0, 0), that is +X. Corners are not shared between faces, so each face
// keeps its own flat normal.
inline MeshData CubeData(float h) {
  MeshData m;
  AddQuad(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0});
  AddQuad(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0});
  AddQuad(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h});
  AddQuad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h});
  AddQuad(m, {0, 0, h}, {h, 0, 0}, {0, h, 0});
  AddQuad(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0});
  return m;
}

inline std::shared_ptr<Texture> SolidTexture(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Image img(4, 4);
  // 4 x 4 pixels of four bytes each, all opaque.
  for (int i = 0; i < 16; ++i) {
    img.rgba[static_cast<size_t>(i) * 4 + 0] = r;
    img.rgba[static_cast<size_t>(i) * 4 + 1] = g;
    img.rgba[static_cast<size_t>(i) * 4 + 2] = b;
    img.rgba[static_cast<size_t>(i) * 4 + 3] = 255;
  }
  return std::make_shared<Texture>(name, std::move(img));
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // gtest still runs TearDown after a skip here, with platform_ left null, and resetting a null
    // pointer does nothing.
    if (!HaveDisplay()) GTEST_SKIP() << "no display (DISPLAY is not set)";
    Time::Reset();
    WindowConfig c = WindowConfig::Offscreen();
    c.msaaSamples = 0;  // exact edges for pixel checks
    std::string error;
    platform_ = CreateWindowPlatform(c, &error);
    ASSERT_TRUE(platform_) << error;
    // A second, non-owning view of the same object, for the calls that only a window platform has.
    // It is valid as long as platform_ is.
    window_ = dynamic_cast<WindowPlatform*>(platform_.get());
    ASSERT_TRUE(window_);
  }
  void TearDown() override {
    // The scene is cleared before the window it was drawn in is destroyed.
    World::Get().Reset();
    Input::Reset();
    platform_.reset();
  }

  // A camera over the origin looking straight down the +Z axis from z = -10.
  Camera* AddCamera(Color background = {0.0f, 0.0f, 0.0f, 1.0f}) {
    GameObject* o = CreateGameObject("Camera");
    o->transform.localPosition = {0.0f, 0.0f, -10.0f};
    auto* cam = o->AddComponent<Camera>();
    cam->backgroundColor = background;
    cam->fieldOfView = 40.0f;
    return cam;
  }
  // Unlit: exactly its colour.
  MeshRenderer* AddPanel(const std::string& name, glm::vec3 pos, float half, Color color, bool transparent = false) {
    MeshData m;
    AddQuad(m, glm::vec3(0.0f), {half, 0, 0}, {0, half, 0});
    // The same face with u turned round, so its normal is -Z, towards the camera at z = -10.
    // Together the two make the panel visible from both sides.
    AddQuad(m, glm::vec3(0.0f), {-half, 0, 0}, {0, half, 0});
    GameObject* o = CreateGameObject(name);
    o->transform.localPosition = pos;
    auto mat = std::make_shared<Material>(name, color);
    mat->unlit = true;
    mat->transparent = transparent;
    return o->AddComponent<MeshRenderer>(std::make_shared<Mesh>(name, std::move(m)), mat);
  }

  Image Frame() {
    FrameLoop::RunFrame(*platform_);
    Image img;
    // An EXPECT, since gtest's ASSERT can only be used in functions that return void.
    EXPECT_TRUE(window_->ReadFrame(img));
    return img;
  }
  // Where a world point lands in the frame (the frame is the reference size here).
  glm::ivec2 ScreenOf(const Camera& cam, glm::vec3 world) const {
    const glm::vec3 s = cam.WorldToScreenPoint(world);
    const Viewport v = window_->viewport();
    // The camera answers in reference coordinates and the viewport turns them into framebuffer
    // pixels. The cast below then drops the fraction.
    const glm::vec2 f = v.ToFramebuffer({s.x, s.y});
    return {static_cast<int>(f.x), static_cast<int>(f.y)};
  }

  std::unique_ptr<Platform> platform_;
  WindowPlatform* window_ = nullptr;
};

}  // namespace qh::test
