// Knives and bosses: a generated blade on a "Stance/Pivot" pair (Pivot is what the clips
// move), one box on the blade, and the strike motion.
//
// The motion is the player's warning: "KnifeReady" lifts the blade high and tilts it back
// in well under the shortest wait before a cut (0.5 s), "KnifeReadyIdle" holds it there
// trembling, and a cut drops it hard, then bites the last few centimetres more slowly, so
// a blade that meets a hand meets it a couple of frames before it would meet the desk.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "actors/boss_stance.h"
#include "actors/knife_ai.h"
#include "actors/knife_edge.h"
#include "actors/strike_warning.h"
#include "content/actors/actor_kit.h"
#include "content/actors/actor_templates.h"
#include "content/gen/effects.h"
#include "content/gen/knives.h"
#include "content/gen/shapes.h"
#include "content/sound_clips.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"
#include "engine/render/mesh_renderer.h"

namespace qh::content {
namespace {

using actors::Keys;
using C = AnimChannel;
constexpr const char* kPivot = "Stance/Pivot";
// Waiting, the blade turns its point toward the stack, beside the fingers' path rather
// than across it, so it does not hide the banknotes; the wind-up swings it across.
constexpr float kRestYaw = -55.0f;

struct Motion {
  float readyLength;  // seconds of the wind-up at speed 1
  float readyHeight;
  float tilt;         // degrees the blade leans back when wound up
  float drop;         // seconds of the hard part of the fall
};
constexpr Motion kKnifeMotion{0.45f, actors::kReadyHeight, -35.0f, 0.045f};
// Bosses: bigger, slower to lift, faster to fall.
constexpr Motion kBossMotion{0.60f, actors::kReadyHeight + 0.05f, -40.0f, 0.03f};

std::shared_ptr<AnimationClip> NewClip(const std::string& name, float length, bool loop = false) {
  auto c = std::make_shared<AnimationClip>();
  c->name = name;
  c->length = length;
  c->loop = loop;
  return c;
}

// Every clip keys the same channels, so no state inherits a pose from the one before.
using KeyList = std::initializer_list<std::pair<float, float>>;
void Pose(AnimationClip& c, KeyList x, KeyList y, KeyList rx, KeyList rz, KeyList ry) {
  Keys(c, kPivot, C::PositionX, x);
  Keys(c, kPivot, C::PositionY, y);
  Keys(c, kPivot, C::RotationX, rx);
  Keys(c, kPivot, C::RotationZ, rz);
  Keys(c, kPivot, C::RotationY, ry);
}

// A cut from the wound-up pose: an optional extra lift, the hard drop, the bite, a short
// rest on the desk, back to the hover.
std::shared_ptr<AnimationClip> CutClip(const std::string& name, const Motion& m, float windUp, float hold) {
  const float H = m.readyHeight, rest = actors::kRestHeight;
  const float t0 = windUp;                 // end of the extra lift
  const float t1 = t0 + m.drop;            // just above the fingers
  const float t2 = t1 + 0.02f;             // at the height of a finger's top
  const float t3 = t2 + 0.03f;             // into the desk
  const float t4 = t3 + hold;              // lifts off
  const float t5 = t4 + 0.22f;             // back at the hover
  auto c = NewClip(name, t5);
  const float lift = windUp > 0.0f ? H + 0.05f : H;
  Pose(*c, {{0.0f, 0.03f}, {t1, 0.0f}, {t4, 0.0f}, {t5, actors::kRestSide}},
       {{0.0f, H}, {t0, lift}, {t1, 0.075f}, {t2, 0.02f}, {t3, -0.002f}, {t4, -0.002f}, {t4 + 0.06f, 0.05f}, {t5, rest}},
       {{0.0f, m.tilt}, {t0, m.tilt - (windUp > 0.0f ? 10.0f : 0.0f)}, {t1, -3.0f}, {t2, 0.0f}, {t5, 0.0f}},
       {{0.0f, 0.0f}, {t3, 0.0f}, {t3 + 0.04f, 1.5f}, {t3 + 0.1f, -0.8f}, {t4, 0.0f}},
       {{0.0f, 0.0f}, {t4, 0.0f}, {t5, kRestYaw}});
  return c;
}

std::shared_ptr<const AnimatorController> KnifeControllerFor(const Motion& m, const std::string& name) {
  const float rest = actors::kRestHeight, H = m.readyHeight;

  auto restClip = NewClip("KnifeRest", 1.6f, true);
  const float side = actors::kRestSide;
  Pose(*restClip, {{0.0f, side}}, {{0.0f, rest}, {0.8f, rest + 0.008f}, {1.6f, rest}}, {{0.0f, 0.0f}},
       {{0.0f, 0.0f}, {0.8f, 1.2f}, {1.6f, 0.0f}}, {{0.0f, kRestYaw}});

  auto appear = NewClip("KnifeAppear", 0.7f);
  Pose(*appear, {{0.0f, side + 0.6f}, {0.5f, side}}, {{0.0f, 0.9f}, {0.5f, rest}, {0.6f, rest + 0.015f}, {0.7f, rest}}, {{0.0f, 0.0f}},
       {{0.0f, -30.0f}, {0.5f, 3.0f}, {0.7f, 0.0f}}, {{0.0f, kRestYaw - 30.0f}, {0.5f, kRestYaw}});

  // The wind-up swings the blade in across the fingers' path and lifts it, easing out:
  // most of the height in the first third.
  const float L = m.readyLength;
  auto ready = NewClip("KnifeReady", L);
  Pose(*ready, {{0.0f, side}, {0.6f * L, 0.04f}, {L, 0.03f}}, {{0.0f, rest}, {0.35f * L, rest + 0.7f * (H - rest)}, {L, H}},
       {{0.0f, 0.0f}, {0.5f * L, 0.8f * m.tilt}, {L, m.tilt}}, {{0.0f, 0.0f}},
       {{0.0f, kRestYaw}, {0.5f * L, 0.0f}});

  auto held = NewClip("KnifeReadyIdle", 0.24f, true);
  Pose(*held, {{0.0f, 0.03f}}, {{0.0f, H}, {0.06f, H + 0.004f}, {0.18f, H - 0.004f}, {0.24f, H}},
       {{0.0f, m.tilt}, {0.12f, m.tilt + 1.2f}, {0.24f, m.tilt}}, {{0.0f, 0.0f}, {0.06f, 0.8f}, {0.18f, -0.8f}, {0.24f, 0.0f}},
       {{0.0f, 0.0f}});

  auto cut = CutClip("KnifeCut", m, 0.06f, 0.2f);   // the rarer cut hitches higher first
  auto cut2 = CutClip("KnifeCut2", m, 0.0f, 0.16f);

  auto leave = NewClip("KniNextLevel", 0.8f);
  Pose(*leave, {{0.0f, side}, {0.5f, side + 0.6f}}, {{0.0f, rest}, {0.15f, rest + 0.04f}, {0.5f, 0.9f}}, {{0.0f, 0.0f}},
       {{0.0f, 0.0f}, {0.5f, -30.0f}}, {{0.0f, kRestYaw}, {0.5f, kRestYaw - 30.0f}});

  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  c->states = {
      {"KnifeRest", restClip, 1.0f, {}},
      {"KnifeAppear", appear, 1.0f, {{"KnifeRest", 1.0f, {}}}},
      {"KnifeReady", ready, 1.0f, {{"KnifeReadyIdle", 1.0f, {}}}},
      {"KnifeReadyIdle", held, 1.0f, {}},
      {"KnifeCut", cut, 1.0f, {{"KnifeRest", 1.0f, {}}}},
      {"KnifeCut2", cut2, 1.0f, {{"KnifeRest", 1.0f, {}}}},
      {"KniNextLevel", leave, 1.0f, {}},  // gone until the game replaces the knife
  };
  c->defaultState = "KnifeRest";
  return c;
}

std::shared_ptr<const AnimatorController> KnifeController() {
  static auto c = KnifeControllerFor(kKnifeMotion, "Knife");
  return c;
}
std::shared_ptr<const AnimatorController> BossController() {
  static auto c = KnifeControllerFor(kBossMotion, "Boss");
  return c;
}

std::shared_ptr<Material> SteelMaterial() {
  static auto m = [] {
    auto mat = std::make_shared<Material>("Steel", Colors::White);
    mat->specular = 0.55f;
    mat->shininess = 48.0f;
    return mat;
  }();
  return m;
}
std::shared_ptr<Material> ToyMaterial() {
  static auto m = [] {
    auto mat = std::make_shared<Material>("ToyPlastic", Colors::White);
    mat->specular = 0.3f;
    mat->shininess = 24.0f;
    return mat;
  }();
  return m;
}

// The warning pieces are drawn over everything on the desk, unlit, so they read on every
// desk in any light.
std::shared_ptr<Material> WarningMaterial(const char* name, Image (*make)(int, int)) {
  auto mat = std::make_shared<Material>(name, Colors::White, std::make_shared<Texture>(name, [make](float) { return make(128, 32); }));
  mat->transparent = true;
  mat->unlit = true;
  mat->doubleSided = true;
  return mat;
}
std::shared_ptr<Material> StrikeMarkMaterial() {
  static auto m = WarningMaterial("StrikeMark", [](int w, int h) { return gen::MakeStrikeMarkTexture(w, h); });
  return m;
}
std::shared_ptr<Material> GlintMaterial() {
  static auto m = WarningMaterial("Glint", [](int w, int) { return gen::MakeGlintTexture(w / 2); });
  return m;
}
std::shared_ptr<Mesh> UnitQuadXZ() {
  static auto m = std::make_shared<Mesh>("WarningQuadXZ", gen::QuadXZ(1.0f, 1.0f));
  return m;
}
std::shared_ptr<Mesh> UnitQuadXY() {
  static auto m = [] {
    MeshData d = gen::QuadXZ(1.0f, 1.0f);
    for (auto& p : d.positions) p = glm::vec3(p.x, -p.z, 0.0f);
    for (auto& n : d.normals) n = glm::vec3(0.0f, 0.0f, 1.0f);
    return std::make_shared<Mesh>("WarningQuadXY", std::move(d));
  }();
  return m;
}

// The mark lies on the desk under the blade's landing line (the cut pose has the pivot
// straight over it); the glint sits on the edge near the point.
void AddStrikeWarning(GameObject& root, GameObject& stance, GameObject& pivot, glm::vec3 bladeLo, glm::vec3 bladeHi) {
  GameObject* mark = stance.AddChild("StrikeMark");
  GameObject* markQuad = mark->AddChild("Quad");
  mark->transform.localPosition = glm::vec3(0.5f * (bladeLo.x + bladeHi.x), 0.0025f, 0.0f);
  markQuad->transform.localScale = glm::vec3(bladeHi.x - bladeLo.x + 0.04f, 1.0f, 0.075f);
  markQuad->AddComponent<MeshRenderer>(UnitQuadXZ(), StrikeMarkMaterial());
  GameObject* glint = pivot.AddChild("Glint");
  glint->transform.localPosition = glm::vec3(bladeLo.x + 0.1f * (bladeHi.x - bladeLo.x), bladeLo.y + 0.45f * (bladeHi.y - bladeLo.y), 0.03f);
  glint->AddComponent<MeshRenderer>(UnitQuadXY(), GlintMaterial());
  auto* w = root.AddComponent<StrikeWarning>();
  w->whoosh = SoundClip(gen::Sound::KnifeWhoosh);
  w->mark = mark;
  w->glint = glint;
}

// "Butcher's cleaver" -> "ButchersCleaver".
std::string Camel(std::string_view text) {
  std::string out;
  bool up = true;
  for (char ch : text) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      up = false;
    } else if (ch == ' ' || ch == '-') {
      up = true;
    }
  }
  return out;
}

Prefab MakeWeaponTemplate(bool boss, int index, bool child) {
  const std::string kind = boss ? "Boss" : "Knife";
  const std::string name = (child ? "Toy" : "") + kind + "_" + Camel(boss ? gen::BossName(index) : gen::KnifeName(index));
  return Prefab(name, [boss, index, child, name](GameObject& root) {
    root.tag = "Weapon";
    root.transform.localPosition = glm::vec3(actors::kBladeX, 0.0f, actors::kBladeZ);
    const auto& shared = actors::CachedModel(name, [&] { return boss ? gen::MakeBoss(index, child) : gen::MakeKnife(index, child); });
    GameObject* stance = root.AddChild("Stance");
    GameObject* pivot = stance->AddChild("Pivot");
    pivot->transform.localPosition = glm::vec3(0.0f, actors::kRestHeight, 0.0f);
    auto parts = actors::AddModel(*pivot, shared, child ? ToyMaterial() : SteelMaterial(), true);
    const int blade = gen::FindPart(shared.model, "Blade");
    if (blade >= 0) {
      auto [lo, hi] = actors::PartBounds(shared.model, blade);
      // The edge does the cutting: the box is as thick as the lower part of the blade
      // (a toy's painted face or an axe's cheeks do not widen it) but at most 4 cm, so a
      // fat toy axe cannot reach a resting hand; and no thinner than a centimetre, since
      // thin steel is still a wall to a finger.
      const float band = lo.y + 0.3f * (hi.y - lo.y);
      float z0 = 1.0f, z1 = -1.0f;
      for (const glm::vec3& p : shared.model.parts[static_cast<size_t>(blade)].mesh.positions)
        if (p.y <= band) z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
      if (z1 < z0) z0 = z1 = 0.0f;
      const float mid = 0.5f * (z0 + z1), thick = std::clamp(z1 - z0, 0.01f, 0.04f);
      auto* box = parts[static_cast<size_t>(blade)]->AddComponent<BoxCollider>();
      box->center = glm::vec3(0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), mid);
      box->size = glm::vec3(hi.x - lo.x, hi.y - lo.y, thick);
      AddStrikeWarning(root, *stance, *pivot, lo, hi);
    }
    root.AddComponent<Rigidbody>();
    auto* animator = root.AddComponent<Animator>();
    animator->controller = boss ? BossController() : KnifeController();
    root.AddComponent<AudioSource>();
    root.AddComponent<KnifeAI>();
    root.AddComponent<KnifeEdge>();
    if (boss) root.AddComponent<BossStance>()->copyOffset = glm::vec3(0.0f, 0.0f, actors::kCopyBladeZ - actors::kBladeZ);
  });
}

}  // namespace

std::vector<Prefab> KnifeTemplates(bool childMode) {
  std::vector<Prefab> out;
  for (int i = 0; i < gen::KnifeCount(); ++i) out.push_back(MakeWeaponTemplate(false, i, childMode));
  return out;
}

std::vector<Prefab> BossTemplates(bool childMode) {
  std::vector<Prefab> out;
  for (int i = 0; i < gen::BossCount(); ++i) out.push_back(MakeWeaponTemplate(true, i, childMode));
  return out;
}

}  // namespace qh::content
