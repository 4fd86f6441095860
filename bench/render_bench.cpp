// Frame time of a scene shaped like the play scene, through the real window, renderer and
// interface at 540x960: a textured desk, a hand of a few thousand triangles, a knife
// going up and down, a stack of 50 banknotes, blob shadows, 9 "+N" reward labels rising
// and fading over the score and money labels, and 200 particles. On a machine without a
// GPU this is Mesa's software renderer (llvmpipe under Xvfb). The aim is under 8 ms.
// Without a display the benchmark reports an error and measures nothing.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/sdl/window_platform.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/ui_style.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {
using namespace qh;

void Quad(MeshData& m, glm::vec3 c, glm::vec3 u, glm::vec3 v) {
  const glm::vec3 n = glm::normalize(glm::cross(u, v));
  const auto b = static_cast<std::uint32_t>(m.positions.size());
  const glm::vec2 k[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const glm::vec2& q : k) {
    m.positions.push_back(c + u * q.x + v * q.y);
    m.normals.push_back(n);
    m.uvs.push_back(q * 0.5f + 0.5f);
  }
  m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

MeshData Box(glm::vec3 h) {
  MeshData m;
  Quad(m, {h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});
  Quad(m, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
  Quad(m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});
  Quad(m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});
  Quad(m, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});
  Quad(m, {0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});
  return m;
}

// An ellipsoid: stands in for the palm, fingers and knife handle.
MeshData Blob(glm::vec3 radii, glm::vec3 centre, int radial, int rings, MeshData m = {}) {
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (int r = 0; r <= rings; ++r) {
    const float phi = glm::pi<float>() * r / rings;
    for (int a = 0; a <= radial; ++a) {
      const float th = glm::two_pi<float>() * a / radial;
      const glm::vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
      m.positions.push_back(centre + n * radii);
      m.normals.push_back(glm::normalize(n / radii));
      m.uvs.push_back({static_cast<float>(a) / radial, static_cast<float>(r) / rings});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int a = 0; a < radial; ++a) {
      const std::uint32_t i = base + static_cast<std::uint32_t>(r * (radial + 1) + a), j = i + radial + 1;
      m.indices.insert(m.indices.end(), {i, i + 1, j, i + 1, j + 1, j});
    }
  return m;
}

std::shared_ptr<Texture> Noise(const std::string& name, int w, int h, glm::vec3 a, glm::vec3 b) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float t = 0.5f + 0.5f * std::sin(x * 0.05f + std::sin(y * 0.02f) * 4.0f);
      const glm::vec3 c = glm::mix(a, b, t);
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(c.r * 255);
      p[1] = static_cast<std::uint8_t>(c.g * 255);
      p[2] = static_cast<std::uint8_t>(c.b * 255);
      p[3] = 255;
    }
  return std::make_shared<Texture>(name, std::move(img));
}

class KnifeBob final : public Behaviour {
  QH_TYPE(KnifeBob)
 public:
  void Update() override { transform().localPosition.y = 1.5f + 1.2f * std::sin(Time::time() * 3.0f); }
};

// Nine "+N" labels rising from the stack and fading, each restarting when it is gone.
class RewardLabels final : public Behaviour {
  QH_TYPE(RewardLabels)
 public:
  std::vector<Text*> labels;
  void Update() override {
    for (size_t i = 0; i < labels.size(); ++i) {
      const float t = std::fmod(Time::time() + i * 0.11f, 1.0f);
      labels[i]->color.a = 1.0f - t;
      labels[i]->gameObject().GetComponent<RectTransform>()->anchoredPosition = {-120.0f + 30.0f * i, 60.0f + 160.0f * t};
      labels[i]->text = "+" + std::to_string(25 * (1 + static_cast<int>(i % 4)));
    }
  }
};

Text* Label(GameObject* canvas, const std::string& name, glm::vec2 pos, const std::string& text, int size) {
  GameObject* o = CreateGameObject(name, &canvas->transform);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchoredPosition = pos;
  rt->sizeDelta = {300, 60};
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = Colors::White;
  t->alignment = TextAnchor::MiddleCenter;
  o->AddComponent<UIOutline>();
  return t;
}

void BuildPlayLikeScene() {
  World::Get().Reset();
  Time::Reset();
  GameObject* cam = CreateGameObject("Main Camera");
  cam->transform.localPosition = {0.0f, 9.0f, -6.5f};
  cam->transform.localRotation = glm::quat(glm::radians(glm::vec3(55.0f, 0.0f, 0.0f)));
  cam->AddComponent<Camera>()->fieldOfView = 45.0f;
  CreateGameObject("Light")->AddComponent<Light>()->transform().localRotation =
      glm::quat(glm::radians(glm::vec3(60.0f, 20.0f, 0.0f)));

  MeshData desk;
  Quad(desk, glm::vec3(0.0f), {6, 0, 0}, {0, 0, -8});
  CreateGameObject("Desk")->AddComponent<MeshRenderer>(
      std::make_shared<Mesh>("Desk", std::move(desk)),
      std::make_shared<Material>("Desk", Colors::White, Noise("Desk_Oak", 512, 512, {0.55f, 0.35f, 0.2f}, {0.7f, 0.5f, 0.3f})));

  auto noteMesh = std::make_shared<Mesh>("Note", Box({0.8f, 0.01f, 0.4f}));
  auto noteMat = std::make_shared<Material>("Note", Colors::White, Noise("Note100", 256, 128, {0.3f, 0.6f, 0.35f}, {0.8f, 0.9f, 0.7f}));
  GameObject* stack = CreateGameObject("MoneyStack");
  stack->transform.localPosition = {0.0f, 0.0f, 2.0f};
  stack->AddComponent<BlobShadow>()->size = {2.0f, 1.2f};
  for (int i = 0; i < 50; ++i) {
    GameObject* n = CreateGameObject("Money" + std::to_string(i), &stack->transform);
    n->transform.localPosition = {0.02f * std::sin(i * 1.7f), 0.01f + 0.022f * i, 0.02f * std::cos(i * 2.3f)};
    n->transform.localRotation = glm::angleAxis(0.05f * std::sin(i * 0.9f), glm::vec3(0, 1, 0));
    n->AddComponent<MeshRenderer>(noteMesh, noteMat);
  }

  MeshData hand = Blob({1.0f, 0.35f, 1.2f}, {0, 0, 0}, 48, 24);
  for (int f = 0; f < 5; ++f) hand = Blob({0.16f, 0.14f, 0.55f}, {-0.6f + 0.3f * f, 0.05f, 1.5f}, 24, 12, std::move(hand));
  GameObject* handObj = CreateGameObject("Hand01_Base");
  handObj->transform.localPosition = {0.0f, 0.4f, -1.5f};
  handObj->AddComponent<MeshRenderer>(std::make_shared<Mesh>("Hand", std::move(hand)),
                                      std::make_shared<Material>("Skin", Color{0.95f, 0.75f, 0.6f, 1.0f}))
      ->castShadows = true;

  GameObject* knife = CreateGameObject("Knife");
  knife->transform.localPosition = {1.5f, 1.5f, 0.3f};
  MeshData blade = Box({0.05f, 0.5f, 1.6f});
  blade = Blob({0.12f, 0.12f, 0.6f}, {0, 0, -2.1f}, 24, 12, std::move(blade));
  auto steel = std::make_shared<Material>("Steel", Color{0.8f, 0.82f, 0.86f, 1.0f});
  steel->specular = 0.6f;
  knife->AddComponent<MeshRenderer>(std::make_shared<Mesh>("Knife", std::move(blade)), steel);
  knife->AddComponent<BlobShadow>()->size = {0.6f, 3.6f};
  knife->AddComponent<KnifeBob>();

  GameObject* fx = CreateGameObject("Confetti");
  fx->transform.localPosition = {0.0f, 0.5f, 1.0f};
  fx->AddComponent<ParticleSystem>()->Apply({.looping = true, .startLifetime = 2.0f, .startSpeed = 3.0f,
                                             .palette = {{1, 0.3f, 0.3f, 1}, {0.3f, 0.7f, 1, 1}, {1, 0.85f, 0.2f, 1}},
                                             .lifetimeJitter = 0.0f, .burstCount = 0, .emissionRate = 400.0f,
                                             .maxParticles = 200, .gravityModifier = 0.2f, .spreadAngle = 60.0f,
                                             .maxSpin = 6.0f, .shape = ParticleShape::Square});

  GameObject* canvas = CreateGameObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>();
  Label(canvas, "Score", {0, 420}, "1250", 56);
  Label(canvas, "Money", {-150, 440}, "$ 98,000", 28);
  Label(canvas, "LevelTitle", {0, 360}, "<b>Level 3</b> <color=#ffcc33>Walnut</color>", 30);
  GameObject* pill = CreateGameObject("Tip", &canvas->transform);
  auto* prt = pill->AddComponent<RectTransform>();
  prt->anchoredPosition = {0, 290};
  prt->sizeDelta = {420, 56};
  pill->AddComponent<UIImage>()->color = {1, 1, 1, 0.85f};
  pill->AddComponent<RoundedCorners>()->radius = 28;
  auto* rewards = canvas->AddComponent<RewardLabels>();
  for (int i = 0; i < 9; ++i) rewards->labels.push_back(Label(canvas, "Reward" + std::to_string(i), {0, 0}, "+25", 40));
}

void RunPlayLikeScene(benchmark::State& state, int msaa) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display (DISPLAY is not set): nothing measured");
    return;
  }
  WindowConfig c;
  c.vsync = false;
  c.maxFps = 0.0;
  c.fixedStep = 1.0 / 60.0;
  c.audio = false;
  c.msaaSamples = msaa;
  std::string error;
  auto platform = CreateWindowPlatform(c, &error);
  if (!platform) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  BuildPlayLikeScene();
  for (int i = 0; i < 120; ++i) FrameLoop::RunFrame(*platform);  // particles up to 200, caches warm
  for (auto _ : state) {
    FrameLoop::RunFrame(*platform);
    glFinish();  // count the drawing, not just its submission
  }
  const FrameStats s = dynamic_cast<WindowPlatform&>(*platform).renderStats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["meshes"] = s.meshes;
  state.counters["particles"] = s.particles;
  state.counters["uiQuads"] = s.uiQuads;
  World::Get().Reset();
}

void BM_PlaySceneFrame(benchmark::State& state) { RunPlayLikeScene(state, static_cast<int>(state.range(0))); }
// msaa -1 is what the game picks (none on a software renderer); 4 for comparison.
BENCHMARK(BM_PlaySceneFrame)->ArgName("msaa")->Arg(-1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
