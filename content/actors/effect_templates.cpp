// What a knife leaves behind: sparks where it strikes the desk, a pool of blood where it
// finds a hand. Both stand where the blade meets the desk and remove themselves.
#include <cmath>
#include <memory>

#include "actors/destroy_delay.h"
#include "content/actors/actor_kit.h"
#include "content/actors/actor_templates.h"
#include "content/gen/colour.h"
#include "content/gen/effects.h"
#include "content/gen/shapes.h"
#include "content/particle_presets.h"
#include "engine/anim/animation.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace qh::content {
namespace {

using actors::Keys;
using C = AnimChannel;

// A flat splat: a disk whose rim wobbles, so it does not read as a coin.
std::shared_ptr<Mesh> PoolMesh() {
  static auto mesh = [] {
    MeshData m = gen::DiskXZ(0.5f, 40);
    for (auto& p : m.positions) {
      const float a = std::atan2(p.z, p.x);
      const float r = 1.0f + 0.16f * std::sin(3.0f * a + 0.6f) + 0.09f * std::sin(7.0f * a + 2.1f) + 0.05f * std::sin(11.0f * a);
      p.x *= r;
      p.z *= r * 0.8f;
    }
    return std::make_shared<Mesh>("BloodPool", std::move(m));
  }();
  return mesh;
}

// The adult pool is the painted blob on a flat quad; the toy one a plain jam splat.
std::shared_ptr<Mesh> PaintedPoolMesh() {
  static auto mesh = std::make_shared<Mesh>("BloodPoolQuad", gen::MakeBloodPool());
  return mesh;
}

std::shared_ptr<Material> PoolMaterial(bool child) {
  auto make = [](Color c) {
    auto mat = std::make_shared<Material>("BloodPool", c);
    mat->transparent = true;
    mat->specular = 0.7f;  // wet
    mat->shininess = 60.0f;
    return mat;
  };
  static auto adult = [&] {
    auto mat = make(Colors::White);
    mat->mainTexture = std::make_shared<Texture>("BloodPool", [](float) { return gen::MakeBloodPoolTexture(); });
    return mat;
  }();
  static auto toy = make(gen::Rgb(0xE8407A, 0.95f));  // strawberry jam
  return child ? toy : adult;
}

std::shared_ptr<AnimationClip> PoolClip() {
  static auto clip = [] {
    auto c = std::make_shared<AnimationClip>();
    c->name = "BloodGrow";
    c->length = 10.0f;
    Keys(*c, "Pool", C::ScaleX, {{0.0f, 0.03f}, {0.4f, 0.09f}, {1.6f, 0.15f}, {3.0f, 0.165f}});
    Keys(*c, "Pool", C::ScaleZ, {{0.0f, 0.03f}, {0.4f, 0.09f}, {1.6f, 0.15f}, {3.0f, 0.165f}});
    Keys(*c, "Pool", C::ColorA, {{0.0f, 0.95f}, {8.0f, 0.95f}, {9.8f, 0.0f}});
    return std::shared_ptr<AnimationClip>(c);
  }();
  return clip;
}

}  // namespace

Prefab SparksTemplate(bool childMode) {
  return Prefab("Sparks", [childMode](GameObject& root) {
    root.transform.localPosition = glm::vec3(actors::kBladeX, 0.004f, actors::kBladeZ);
    root.AddComponent<ParticleSystem>()->Apply(ParticlePreset(childMode ? "ToySparks" : "Sparks"));
    root.AddComponent<DestroyDelay>(1.0f);
  });
}

Prefab BloodPoolTemplate(bool childMode) {
  return Prefab("BloodPoolGrowing", [childMode](GameObject& root) {
    // Under the fingers just short of the blade's line, where a cut hand bleeds.
    root.transform.localPosition = glm::vec3(actors::kBladeX - 0.01f, 0.0f, actors::kBladeZ + 0.05f);
    GameObject* pool = root.AddChild("Pool");
    pool->transform.localScale = glm::vec3(0.02f, 1.0f, 0.02f);
    if (childMode) {
      pool->transform.localPosition.y = 0.0015f;
      pool->AddComponent<MeshRenderer>(PoolMesh(), PoolMaterial(true));
    } else {
      pool->AddComponent<MeshRenderer>(PaintedPoolMesh(), PoolMaterial(false));
    }
    auto* anim = root.AddComponent<Animation>();
    anim->clip = PoolClip();
    anim->clips = {PoolClip()};
    anim->playAutomatically = true;
    root.AddComponent<ParticleSystem>()->Apply(ParticlePreset(childMode ? "ToyBloodDrops" : "BloodDrops"));
    root.AddComponent<DestroyDelay>(10.0f);
  });
}

ActorLayout DefaultActorLayout() {
  return {0.0f, actors::kMoneyZ, actors::kBladeX, actors::kBladeZ, actors::kBladeX, actors::kBladeZ};
}

}  // namespace qh::content
