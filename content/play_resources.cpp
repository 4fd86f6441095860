#include "content/play_resources.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "actors/destroy_delay.h"
#include "content/gen/banknote.h"
#include "content/gen/desk.h"
#include "content/gen/flags.h"
#include "content/gen/sounds.h"
#include "engine/assets/resources.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace qh::content {
namespace {

std::shared_ptr<Sprite> SpriteOf(std::string name, Image image) {
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::make_shared<Texture>(name, std::move(image));
  sprite->name = std::move(name);
  return sprite;
}

// "+N" above the stack: rises and fades over the second it lives.
class RewardLabelRise final : public Behaviour {
  QH_TYPE(RewardLabelRise)
 public:
  void Update() override {
    age_ += Time::deltaTime();
    auto* rect = gameObject().GetComponent<RectTransform>();
    auto* text = gameObject().GetComponent<Text>();
    if (rect) rect->anchoredPosition.y = 110.0f * (1.0f - std::pow(1.0f - std::min(age_, 1.0f), 2.0f));
    if (text) text->color.a = std::clamp(1.4f - 1.4f * age_, 0.0f, 1.0f);
    const float pop = age_ < 0.12f ? 0.7f + 0.3f * age_ / 0.12f : 1.0f;
    gameObject().transform.localScale = glm::vec3(pop, pop, 1.0f);
  }

 private:
  float age_ = 0.0f;
};

}  // namespace

void RegisterPlayResources() {
  // Registered once per resource set; a Resources::Clear() (tests) brings them back.
  if (Resources::Exists<Texture>("DeskTex/0")) return;
  for (int i = 0; i < kDeskTextureCount; ++i) {
    const std::string path = "DeskTex/" + std::to_string(i);
    Resources::Register<Texture>(path, [path, i] { return std::make_shared<Texture>(path, gen::MakeDeskTexture(i)); });
  }
  for (int i = 1; i <= kFlagCount; ++i) {
    const std::string path = "CountryImg/" + std::to_string(i);
    Resources::Register<Sprite>(path, [path, i] { return SpriteOf(path, gen::MakeFlag(i - 1)); });
  }
  for (int i = 1; i <= 3; ++i) {
    const std::string path = "RankingBG/" + std::to_string(i);
    Resources::Register<Sprite>(path, [path, i] { return SpriteOf(path, gen::MakeRankingBackground(i)); });
  }
  Resources::RegisterPrefab("RewardScoreText", Prefab("RewardScoreText", [](GameObject& root) {
                              auto* rect = root.AddComponent<RectTransform>();
                              rect->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {220.0f, 64.0f});
                              auto* text = root.AddComponent<Text>();
                              text->text = "+10";
                              text->fontSize = 40;
                              text->fontStyle = FontStyle::Bold;
                              text->alignment = TextAnchor::MiddleCenter;
                              text->color = Color{1.0f, 0.86f, 0.25f, 1.0f};
                              text->raycastTarget = false;
                              root.AddComponent<RewardLabelRise>();
                            }));
}

std::vector<std::shared_ptr<AudioClip>> PlayAudioClips() {
  static const std::vector<std::shared_ptr<AudioClip>> clips = {
      std::make_shared<AudioClip>("Cut", gen::MakeCut()),
      std::make_shared<AudioClip>("Congratulation", gen::MakeCongratulation()),
      std::make_shared<AudioClip>("LevelFanfare", gen::MakeLevelFanfare()),
      std::make_shared<AudioClip>("BossComes", gen::MakeBossSting()),
      std::make_shared<AudioClip>("KnifeOnDesk", gen::MakeKnifeOnDesk()),
  };
  return clips;
}

Prefab MoneyTemplate(bool childMode) {
  return Prefab("money", [childMode](GameObject& root) {
    static const std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("Banknote", gen::MakeBanknote());
    static const std::shared_ptr<Material> adult = [] {
      auto m = std::make_shared<Material>("Banknote", Colors::White,
                                          std::make_shared<Texture>("Banknote", gen::MakeBanknoteTexture()));
      m->specular = 0.05f;
      return m;
    }();
    static const std::shared_ptr<Material> child = [] {
      auto m = std::make_shared<Material>("BanknoteToy", Color{1.0f, 0.92f, 0.75f, 1.0f}, adult->mainTexture);
      return m;
    }();
    auto* renderer = root.AddComponent<MeshRenderer>(mesh, childMode ? child : adult);
    renderer->castShadows = false;
    // A slight turn so the stack does not look machine-made.
    root.transform.SetLocalEulerAngles({0.0f, 3.0f, 0.0f});
  });
}

Prefab CongratulationTemplate() {
  return Prefab("Congratulation", [](GameObject& root) {
    root.transform.localPosition = {0.0f, 0.35f, -0.2f};
    auto* confetti = root.AddComponent<ParticleSystem>();
    confetti->duration = 0.3f;
    confetti->burstCount = 90;
    confetti->startSpeed = 2.2f;
    confetti->startSize = 0.022f;
    confetti->startLifetime = 1.8f;
    confetti->gravityModifier = 0.25f;
    confetti->drag = 0.8f;
    confetti->spreadAngle = 70.0f;
    confetti->maxSpin = 8.0f;
    confetti->shape = ParticleShape::Square;
    confetti->shrink = false;
    confetti->palette = {Color{1.0f, 0.3f, 0.3f, 1.0f}, Color{1.0f, 0.85f, 0.2f, 1.0f}, Color{0.3f, 0.8f, 0.4f, 1.0f},
                         Color{0.3f, 0.6f, 1.0f, 1.0f}, Color{0.9f, 0.4f, 0.9f, 1.0f}};
    GameObject* glow = root.AddChild("Glow");
    auto* light = glow->AddComponent<ParticleSystem>();
    light->duration = 0.2f;
    light->burstCount = 24;
    light->startSpeed = 0.9f;
    light->startSize = 0.09f;
    light->startLifetime = 0.7f;
    light->spreadAngle = 180.0f;
    light->additive = true;
    light->startColor = Color{1.0f, 0.9f, 0.6f, 1.0f};
    root.AddComponent<DestroyDelay>(3.0f);
  });
}

}  // namespace qh::content
