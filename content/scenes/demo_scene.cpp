// "00_RenderDemo": one of everything the renderer, the interface and the sound draw and
// play, for looking at by eye and for screenshots: a textured box lit and shadowed, a
// burst of sparks, a sprite, labels in English and Chinese, rich text, an input field, a
// scroll list, and a sound on the space key.
#include <cmath>
#include <memory>

#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

#include "content/scenes/scenes.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace qh::content {
namespace {

// One flat face: u x v points out of it.
void AddFace(MeshData& m, glm::vec3 centre, glm::vec3 u, glm::vec3 v, glm::vec4 colour = glm::vec4(1.0f)) {
  const glm::vec3 n = glm::normalize(glm::cross(u, v));
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  const glm::vec2 k[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const glm::vec2& c : k) {
    m.positions.push_back(centre + u * c.x + v * c.y);
    m.normals.push_back(n);
    m.uvs.push_back(c * 0.5f + 0.5f);
    m.colors.push_back(colour);
  }
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData BoxMesh(glm::vec3 half) {
  MeshData m;
  const glm::vec3 x(half.x, 0, 0), y(0, half.y, 0), z(0, 0, half.z);
  AddFace(m, x, -z, y);
  AddFace(m, -x, z, y);
  AddFace(m, y, x, -z);
  AddFace(m, -y, x, z);
  AddFace(m, z, x, y);
  AddFace(m, -z, -x, y);
  return m;
}

std::shared_ptr<Texture> CrateTexture() {
  const int n = 128;
  Image img(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const bool border = x < 10 || y < 10 || x >= n - 10 || y >= n - 10;
      const bool diagonal = std::abs(x - y) < 7 || std::abs(x + y - n) < 7;
      const float grain = 0.9f + 0.1f * std::sin(y * 0.7f + std::sin(x * 0.15f) * 3.0f);
      glm::vec3 c = border || diagonal ? glm::vec3(0.55f, 0.32f, 0.16f) : glm::vec3(0.93f, 0.66f, 0.32f);
      c *= grain;
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(c.r * 255);
      p[1] = static_cast<std::uint8_t>(c.g * 255);
      p[2] = static_cast<std::uint8_t>(c.b * 255);
      p[3] = 255;
    }
  }
  return std::make_shared<Texture>("crate", std::move(img));
}

std::shared_ptr<Texture> FeltTexture() {
  const int n = 64;
  Image img(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float v = 0.92f + 0.08f * std::sin(x * 1.3f + y * 0.4f) * std::cos(y * 0.9f - x * 0.2f);
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(40 * v);
      p[1] = static_cast<std::uint8_t>(120 * v);
      p[2] = static_cast<std::uint8_t>(88 * v);
      p[3] = 255;
    }
  }
  return std::make_shared<Texture>("felt", std::move(img));
}

std::shared_ptr<AudioClip> Blip() {
  SoundData d;
  const int n = d.sampleRate / 5;
  d.samples.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / d.sampleRate;
    const float env = std::exp(-t * 18.0f);
    const float f = 660.0f + 440.0f * std::exp(-t * 30.0f);
    d.samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(std::sin(glm::two_pi<float>() * f * t) * env * 20000.0f);
  }
  return std::make_shared<AudioClip>("blip", std::move(d));
}

glm::quat LookAlong(glm::vec3 dir) { return glm::rotation(glm::vec3(0, 0, 1), glm::normalize(dir)); }

// Bobs and turns the box so its shadow and its lit and shaded faces show.
class DemoSpinner final : public Behaviour {
  QH_TYPE(DemoSpinner)
 public:
  void Update() override {
    const float t = Time::time();
    transform().localPosition.y = 0.9f + 0.5f * std::sin(t * 1.6f);
    transform().localRotation = glm::angleAxis(t * 0.6f + 0.6f, glm::vec3(0, 1, 0));
  }
};

// Space plays a sound; a touch or click, or every two seconds, a burst of sparks.
class DemoDirector final : public Behaviour {
  QH_TYPE(DemoDirector)
 public:
  Ref<ParticleSystem> sparks;
  Ref<AudioSource> audio;
  std::shared_ptr<AudioClip> blip;
  float nextBurst = 0.0f;

  void Update() override {
    if (Input::GetKeyDown(KeyCode::Space) && audio) {
      audio->PlayOneShot(blip);
      Debug::Log("demo: blip");
    }
    const bool touched = Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began;
    if ((touched || Time::time() >= nextBurst) && sparks) {
      sparks->Play();
      nextBurst = Time::time() + 2.0f;
    }
  }
};

void BuildDemo(Scene& scene) {
  RenderSettings::ambientLight = {0.34f, 0.33f, 0.40f, 1.0f};

  GameObject* cam = scene.CreateRoot("Main Camera");
  cam->transform.localPosition = {0.0f, 7.0f, -6.0f};
  cam->transform.localRotation = glm::quat(glm::radians(glm::vec3(48.0f, 0.0f, 0.0f)));
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 50.0f;
  camera->backgroundColor = {0.12f, 0.10f, 0.14f, 1.0f};

  GameObject* sun = scene.CreateRoot("Key Light");
  sun->transform.localRotation = LookAlong({0.45f, -1.0f, 0.55f});
  auto* light = sun->AddComponent<Light>();
  light->intensity = 1.05f;

  GameObject* desk = scene.CreateRoot("Desk");
  auto deskMat = std::make_shared<Material>("Desk", Colors::White, FeltTexture());
  deskMat->mainTextureScale = {4.0f, 6.0f};
  MeshData deskMesh;
  AddFace(deskMesh, glm::vec3(0.0f), {5.0f, 0, 0}, {0, 0, -7.0f});
  desk->AddComponent<MeshRenderer>(std::make_shared<Mesh>("DeskTop", std::move(deskMesh)), deskMat);

  GameObject* box = scene.CreateRoot("Crate");
  box->transform.localPosition = {0.0f, 0.9f, 1.2f};
  box->AddComponent<MeshRenderer>(std::make_shared<Mesh>("Box", BoxMesh(glm::vec3(0.7f))),
                                  std::make_shared<Material>("Crate", Colors::White, CrateTexture()));
  auto* shadow = box->AddComponent<BlobShadow>();
  shadow->size = {2.0f, 2.0f};
  shadow->offset = {0.0f, -0.7f, 0.0f};
  shadow->opacity = 0.65f;
  box->AddComponent<DemoSpinner>();

  GameObject* fx = scene.CreateRoot("Sparks");
  fx->transform.localPosition = {-1.6f, 0.3f, 0.0f};
  auto* sparks = fx->AddComponent<ParticleSystem>();
  sparks->playOnAwake = false;
  sparks->duration = 0.2f;
  sparks->burstCount = 60;
  sparks->startLifetime = 0.9f;
  sparks->startSpeed = 4.5f;
  sparks->startSize = 0.16f;
  sparks->spreadAngle = 40.0f;
  sparks->gravityModifier = 0.8f;
  sparks->startColor = {1.0f, 0.85f, 0.35f, 1.0f};
  sparks->additive = true;

  GameObject* confettiObj = scene.CreateRoot("Confetti");
  confettiObj->transform.localPosition = {1.8f, 0.2f, 0.2f};
  auto* confetti = confettiObj->AddComponent<ParticleSystem>();
  confetti->looping = true;
  confetti->duration = 1.0f;
  confetti->burstCount = 0;
  confetti->emissionRate = 30.0f;
  confetti->startLifetime = 1.8f;
  confetti->startSpeed = 3.5f;
  confetti->startSize = 0.14f;
  confetti->spreadAngle = 25.0f;
  confetti->gravityModifier = 0.25f;
  confetti->shape = ParticleShape::Square;
  confetti->maxSpin = 8.0f;
  confetti->shrink = false;
  confetti->palette = {{0.95f, 0.3f, 0.35f, 1}, {0.3f, 0.7f, 1.0f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.5f, 0.9f, 0.4f, 1}};

  GameObject* director = scene.CreateRoot("Director");
  auto* d = director->AddComponent<DemoDirector>();
  d->sparks = sparks;
  d->audio = director->AddComponent<AudioSource>();
  d->blip = Blip();
  d->nextBurst = 0.3f;
}

}  // namespace

void RegisterRenderDemoScene() { SceneManager::Register("00_RenderDemo", BuildDemo); }

}  // namespace qh::content
