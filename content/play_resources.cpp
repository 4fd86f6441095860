#include "content/play_resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <string>
#include <system_error>
#include <vector>

#include <glm/glm.hpp>

#include "actors/destroy_delay.h"
#include "content/baked_art.h"
#include "content/gen/banknote.h"
#include "content/gen/desk_bake.h"
#include "content/gen/flags.h"
#include "content/particle_presets.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/image/texture.h"
#include "engine/render/gpu.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/ui_style.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/reward_label_rise.h"
#include "game/stacked_note.h"

namespace qh::content {
namespace {

// The desk a play scene opens on, baked on a worker while the scene starts; the first
// frame's maker takes it when it asks for that size.
struct EarlyDesk {
  int index = -1;
  bool childMode = false;
  int size = 0;
  std::future<Image> picture;
};
EarlyDesk& Early() {
  static EarlyDesk early;
  return early;
}
float& LastScale() {
  static float scale = 1.0f;  // a window's first frame: the reference size until told
  return scale;
}

// The first desk of each mode is also the menu's backdrop: kept once drawn, so that a
// start shows it without drawing it first.
std::string FirstDeskKey(bool childMode, int size) {
  return std::string(childMode ? "toy-desk-0-" : "desk-0-") + std::to_string(size);
}

Image DeskLook(int i, bool childMode, int size) {
  if (i != 0) return gen::MakeDeskLook(i, childMode, size);
  return Baked(FirstDeskKey(childMode, size), [=] { return gen::MakeDeskLook(i, childMode, size); });
}

Image MakeDesk(int i, bool childMode, float scale) {
  LastScale() = scale;
  const int size = gen::DeskTextureSize(scale);
  EarlyDesk& early = Early();
  if (early.picture.valid() && early.index == i && early.childMode == childMode) {
    Image picture = early.picture.get();
    if (early.size == size) return picture;
  }
  return DeskLook(i, childMode, size);
}

std::shared_ptr<Texture> DeskTexture(int i, bool childMode) {
  // One handle per look and kept, so moving between the modes only repoints the paths; the
  // pixels are made when the desk is first drawn (or baked ahead by DeskBaker), sized for
  // the screen, and let go when the desk no longer shows it.
  static std::shared_ptr<Texture> built[2][kDeskTextureCount];
  i = std::clamp(i, 0, kDeskTextureCount - 1);
  std::shared_ptr<Texture>& slot = built[childMode ? 1 : 0][i];
  if (!slot)
    slot = std::make_shared<Texture>((childMode ? "ChildDeskTex/" : "DeskTex/") + std::to_string(i),
                                     [i, childMode](float scale) { return MakeDesk(i, childMode, scale); });
  return slot;
}

}  // namespace

void RegisterDeskTextures(bool childMode) {
  for (int i = 0; i < kDeskTextureCount; ++i)
    Resources::Register<Texture>("DeskTex/" + std::to_string(i), [i, childMode] { return DeskTexture(i, childMode); });
}

void BakeDeskEarly(int index, bool childMode) {
#ifndef __EMSCRIPTEN__  // a page has no threads
  // Headless nothing is drawn; a made desk needs nothing.
  if (gpu::CurrentContext() == 0 || DeskTexture(index, childMode)->made()) return;
  EarlyDesk& early = Early();
  if (early.picture.valid()) early.picture.wait();
  early.index = index;
  early.childMode = childMode;
  early.size = gen::DeskTextureSize(LastScale());
  try {
    early.picture = std::async(std::launch::async,
                               [index, childMode, size = early.size] { return DeskLook(index, childMode, size); });
  } catch (const std::system_error&) {
    early.picture = {};  // no worker: the first frame makes it
  }
#else
  (void)index;
  (void)childMode;
#endif
}

void BakeFirstDeskAhead(bool childMode) {
  const int size = gen::DeskTextureSize(LastScale());
  BakeAhead(FirstDeskKey(childMode, size), [=] { return gen::MakeDeskLook(0, childMode, size); });
}

void RegisterPlayResources() {
  RegisterDeskTextures(false);
  // Registered once per resource set; a Resources::Clear() (tests) brings them back.
  if (Resources::Exists<Sprite>("CountryImg/1")) return;
  for (int i = 1; i <= kFlagCount; ++i) {
    const std::string path = "CountryImg/" + std::to_string(i);
    // Shown 60x40, grown by a seventh when picked.
    Resources::Register<Sprite>(path, [path, i] {
      return SpriteOf(path, [i](float s) { return gen::MakeFlag(i - 1, ScaledPixels(68, s), ScaledPixels(46, s)); });
    });
  }
  for (int i = 1; i <= 3; ++i) {
    const std::string path = "RankingBG/" + std::to_string(i);
    Resources::Register<Sprite>(path,
                                [path, i] { return SpriteOf(path, [i](float) { return gen::MakeRankingBackground(i); }); });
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
                              // Gold on light wood, on the green notes and on a boss's steel needs
                              // a firm dark border; it fades with the label.
                              auto* outline = root.AddComponent<UIOutline>();
                              outline->effectColor = Color{0.16f, 0.07f, 0.01f, 0.95f};
                              outline->effectDistance = {3.0f, -3.0f};
                              root.AddComponent<RewardLabelRise>();
                            }));
}

Prefab MoneyTemplate(bool childMode) {
  return Prefab("money", [childMode](GameObject& root) {
    static const std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("Banknote", gen::MakeBanknote());
    static const std::shared_ptr<Material> adult = [] {
      auto m = std::make_shared<Material>("Banknote", Colors::White,
                                          std::make_shared<Texture>("Banknote", [](float) { return gen::MakeBanknoteTexture(); }));
      m->specular = 0.05f;
      return m;
    }();
    static const std::shared_ptr<Material> child = [] {
      auto m = std::make_shared<Material>("BanknoteToy", Color{1.0f, 0.92f, 0.75f, 1.0f}, adult->mainTexture);
      return m;
    }();
    auto* renderer = root.AddComponent<MeshRenderer>(mesh, childMode ? child : adult);
    renderer->castShadows = false;
    // A slight turn so the stack does not look machine-made; stacked, each bundle of
    // notes turns a little its own way.
    constexpr float kStackYaw = 3.0f;
    root.transform.SetLocalEulerAngles({0.0f, kStackYaw, 0.0f});
    auto* stacked = root.AddComponent<StackedNote>();
    stacked->step = gen::kBanknoteStackStep;
    stacked->baseYaw = kStackYaw;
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
