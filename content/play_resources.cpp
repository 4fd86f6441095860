#include "content/play_resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "actors/destroy_delay.h"
#include "content/gen/banknote.h"
#include "content/gen/desk.h"
#include "content/gen/flags.h"
#include "content/particle_presets.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/image/texture.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/ui_style.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/reward_label_rise.h"

namespace qh::content {
namespace {

// The child desks: the adult materials' patterns (planks, felt, checks, terrazzo...) in
// candy colours, the pattern's light and dark kept as lighter and deeper shades of one
// colour. Green is left out, so the green banknotes stand out on every desk.
struct ToyDesk {
  int pattern;  // the adult desk texture whose pattern it takes
  std::uint32_t colour;
};
constexpr ToyDesk kToyDesks[kDeskTextureCount] = {
    {16, 0xB69CFF}, {10, 0xFFC93C}, {9, 0xFF7EB6},  {2, 0x6FA8FF},  {11, 0x5EC4FF},
    {12, 0x46CFE0}, {4, 0xFF8A6B},  {17, 0xFFE45C}, {5, 0xFFA3C6},  {16, 0xFFA53D},
    {10, 0x7F9CFF}, {11, 0xFF6FA8}, {14, 0x9AA8FF}, {0, 0xFFD36E},  {9, 0xD39CF5},
    {18, 0xFF9A4A}, {16, 0xFF6B7A}, {17, 0x7CD4FF}, {19, 0xA77BFF}, {15, 0xFF8FB0},
};

Image MakeToyDeskTexture(int i) {
  const ToyDesk& toy = kToyDesks[std::clamp(i, 0, kDeskTextureCount - 1)];
  Image img = gen::MakeDeskTexture(toy.pattern);
  const glm::vec3 colour(((toy.colour >> 16) & 0xFF) / 255.0f, ((toy.colour >> 8) & 0xFF) / 255.0f,
                         (toy.colour & 0xFF) / 255.0f);
  // The child scene is lit brighter than the adult one: the light shade stays the colour
  // itself, so tiles and marble do not wash out to white.
  const glm::vec3 deep = colour * 0.62f, light = colour * 0.97f;
  const size_t pixels = img.rgba.size() / 4;
  std::vector<float> luma(pixels);
  double sum = 0.0;
  for (size_t p = 0; p < pixels; ++p) {
    const std::uint8_t* px = &img.rgba[p * 4];
    luma[p] = (0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2]) / 255.0f;
    sum += luma[p];
  }
  const float mean = std::max(0.05f, static_cast<float>(sum / std::max<size_t>(1, pixels)));
  for (size_t p = 0; p < pixels; ++p) {
    // Relative to the picture's own mean, so a dark slate and a white marble both come out bright.
    const float t = std::clamp(0.75f + 1.0f * (luma[p] / mean - 1.0f), 0.0f, 1.0f);
    const glm::vec3 c = glm::mix(deep, light, t);
    std::uint8_t* px = &img.rgba[p * 4];
    for (int k = 0; k < 3; ++k) px[k] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
  }
  return img;
}

std::shared_ptr<Texture> DeskTexture(int i, bool childMode) {
  // Built once per look and kept, so moving between the modes only repoints the paths.
  static std::shared_ptr<Texture> built[2][kDeskTextureCount];
  std::shared_ptr<Texture>& slot = built[childMode ? 1 : 0][std::clamp(i, 0, kDeskTextureCount - 1)];
  if (!slot) {
    slot = childMode ? std::make_shared<Texture>("ChildDeskTex/" + std::to_string(i), MakeToyDeskTexture(i))
                     : std::make_shared<Texture>("DeskTex/" + std::to_string(i), gen::MakeDeskTexture(i));
  }
  return slot;
}

}  // namespace

void RegisterDeskTextures(bool childMode) {
  for (int i = 0; i < kDeskTextureCount; ++i)
    Resources::Register<Texture>("DeskTex/" + std::to_string(i), [i, childMode] { return DeskTexture(i, childMode); });
}

void RegisterPlayResources() {
  RegisterDeskTextures(false);
  // Registered once per resource set; a Resources::Clear() (tests) brings them back.
  if (Resources::Exists<Sprite>("CountryImg/1")) return;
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
                              // Unseen until its first update gives it its place in the column.
                              text->color = Color{1.0f, 0.86f, 0.25f, 0.0f};
                              text->raycastTarget = false;
                              // Gold on light wood needs a border; it fades with the label.
                              auto* outline = root.AddComponent<UIOutline>();
                              outline->effectColor = Color{0.25f, 0.12f, 0.02f, 0.8f};
                              outline->effectDistance = {2.0f, -2.0f};
                              root.AddComponent<RewardLabelRise>();
                            }));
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
    // In the middle of the view, between the camera and the desk: the burst fills the
    // whole screen, cards included, and drifts down slowly.
    root.transform.localPosition = {0.0f, 0.6f, 0.3f};
    root.AddComponent<ParticleSystem>()->Apply(ParticlePreset("Confetti"));
    root.AddChild("Glow")->AddComponent<ParticleSystem>()->Apply(ParticlePreset("ConfettiGlow"));
    root.AddComponent<DestroyDelay>(3.0f);
  });
}

}  // namespace qh::content
