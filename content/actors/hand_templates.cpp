// The hands: a generated rig on a sliding "Rig" node, colliders on the palm and finger
// segments (kept just above the desk so resting on it is no contact), and the motion.
//
// A grab slides the rig kReach toward the stack: the fingers cross the blade's line
// about a third of the way out and are clear of it again on the way back. At rest the
// fingertips stop well short of the line, so an idle hand can never be cut. While the
// finger holds a streak ("Held") the hand waits over the stack between grabs, under every
// blade's line, and goes home only when the finger lets go.
#include <algorithm>
#include <memory>
#include <string>

#include "actors/hand_controller.h"
#include "actors/hand_reach.h"
#include "content/actors/actor_kit.h"
#include "content/actors/actor_templates.h"
#include "content/gen/hands.h"
#include "content/sound_clips.h"
#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"

namespace qh::content {
namespace {

using actors::Keys;
using C = AnimChannel;

const char* kFingers[] = {"Index", "Middle", "Ring", "Pinky"};
// The grab played from the waiting pose over the stack.
constexpr const char* kHeldGrabClip = "handMoveAniHeld";
constexpr const char* kPalm = "Rig/Forearm/Palm";

std::string FingerPath(const std::string& finger, int segment) {
  std::string path = "Rig/Forearm/Palm";
  for (int k = 1; k <= segment; ++k) path += "/" + finger + std::to_string(k);
  return path;
}

// Curls every finger segment: seg[k] holds {time, degrees} keys for segment k+1.
void CurlFingers(AnimationClip& clip, std::initializer_list<std::pair<float, float>> s1,
                 std::initializer_list<std::pair<float, float>> s2, std::initializer_list<std::pair<float, float>> s3) {
  for (const char* f : kFingers) {
    Keys(clip, FingerPath(f, 1), C::RotationX, s1);
    Keys(clip, FingerPath(f, 2), C::RotationX, s2);
    Keys(clip, FingerPath(f, 3), C::RotationX, s3);
  }
}

std::shared_ptr<AnimationClip> NewClip(const char* name, float length, bool loop = false) {
  auto c = std::make_shared<AnimationClip>();
  c->name = name;
  c->length = length;
  c->loop = loop;
  return c;
}

std::shared_ptr<const AnimatorController> HandController_() {
  static std::shared_ptr<const AnimatorController> shared = [] {
    const float R = actors::kReach;

    auto idle = NewClip("HandIdle", 1.6f, true);
    Keys(*idle, "Rig", C::PositionZ, {{0.0f, 0.0f}});
    Keys(*idle, "Rig", C::PositionY, {{0.0f, 0.0f}, {0.8f, 0.002f}, {1.6f, 0.0f}});
    Keys(*idle, "Rig", C::RotationZ, {{0.0f, 0.0f}});
    Keys(*idle, "Rig", C::RotationY, {{0.0f, 0.0f}});
    CurlFingers(*idle, {{0.0f, 0.0f}, {0.8f, -1.0f}, {1.6f, 0.0f}}, {{0.0f, 0.0f}, {0.8f, -2.5f}, {1.6f, 0.0f}},
                {{0.0f, 0.0f}, {0.8f, -2.0f}, {1.6f, 0.0f}});
    Keys(*idle, "Rig/Forearm/Palm/Thumb1", C::RotationY, {{0.0f, 0.0f}});
    Keys(*idle, kPalm, C::RotationX, {{0.0f, 0.0f}});

    // The grab: out fast and up over the stack, pinch the top note, pull back, settle.
    // kPinch is where a held streak leaves it for the waiting pose; the way home after it
    // is shared by every clip that ends a reach.
    constexpr float kPinch = 0.14f;
    // The snatch home keeps its pace under the slow hand a long streak leaves behind.
    constexpr float kPullBackSpeed = 2.5f;
    auto grab = NewClip("handMoveAni", 0.30f);
    Keys(*grab, "Rig", C::PositionZ,
         {{0.0f, 0.0f}, {0.05f, -0.66f * R}, {0.10f, -R}, {kPinch, -R}, {0.19f, -0.42f * R}, {0.24f, 0.0f}});
    Keys(*grab, "Rig", C::PositionY,
         {{0.0f, 0.0f}, {0.06f, 0.052f}, {0.11f, 0.068f}, {0.16f, 0.066f}, {0.21f, 0.045f}, {0.25f, 0.015f}, {0.28f, 0.0f}});
    Keys(*grab, "Rig", C::RotationZ, {{0.0f, 0.0f}});
    Keys(*grab, "Rig", C::RotationY, {{0.0f, 0.0f}});
    Keys(*grab, kPalm, C::RotationX, {{0.0f, 0.0f}, {0.06f, 3.0f}, {0.12f, 5.0f}, {0.22f, 0.0f}});
    CurlFingers(*grab, {{0.0f, 0.0f}, {0.07f, 8.0f}, {0.12f, -12.0f}, {0.15f, -12.0f}, {0.20f, -2.0f}, {0.25f, 0.0f}},
                {{0.0f, 0.0f}, {0.07f, 0.0f}, {0.12f, -22.0f}, {0.15f, -22.0f}, {0.20f, -4.0f}, {0.25f, 0.0f}},
                {{0.0f, 0.0f}, {0.08f, 0.0f}, {0.12f, -16.0f}, {0.15f, -16.0f}, {0.20f, -3.0f}, {0.25f, 0.0f}});
    Keys(*grab, "Rig/Forearm/Palm/Thumb1", C::RotationY, {{0.0f, 0.0f}, {0.08f, 4.0f}, {0.12f, -24.0f}, {0.16f, -24.0f}, {0.26f, 0.0f}});

    // Waiting over the stack with a note pinched, breathing a little.
    auto holdOut = NewClip("HandHoldOut", 0.6f, true);
    Keys(*holdOut, "Rig", C::PositionZ, {{0.0f, -R}});
    Keys(*holdOut, "Rig", C::PositionY, {{0.0f, 0.067f}, {0.3f, 0.071f}, {0.6f, 0.067f}});
    Keys(*holdOut, "Rig", C::RotationZ, {{0.0f, 0.0f}});
    Keys(*holdOut, "Rig", C::RotationY, {{0.0f, 0.0f}});
    Keys(*holdOut, kPalm, C::RotationX, {{0.0f, 4.5f}});
    CurlFingers(*holdOut, {{0.0f, -12.0f}, {0.3f, -10.0f}, {0.6f, -12.0f}}, {{0.0f, -22.0f}}, {{0.0f, -16.0f}});
    Keys(*holdOut, "Rig/Forearm/Palm/Thumb1", C::RotationY, {{0.0f, -24.0f}});

    // A grab from the waiting pose: open, pinch the next note, and stay over the stack;
    // let go meanwhile and the hand is snatched home from here.
    auto regrab = NewClip(kHeldGrabClip, 0.30f);
    Keys(*regrab, "Rig", C::PositionZ, {{0.0f, -R}});
    Keys(*regrab, "Rig", C::PositionY, {{0.0f, 0.067f}, {0.05f, 0.078f}, {0.11f, 0.066f}, {0.30f, 0.067f}});
    Keys(*regrab, "Rig", C::RotationZ, {{0.0f, 0.0f}});
    Keys(*regrab, "Rig", C::RotationY, {{0.0f, 0.0f}});
    Keys(*regrab, kPalm, C::RotationX, {{0.0f, 4.5f}, {0.06f, 6.0f}, {0.14f, 4.5f}});
    CurlFingers(*regrab, {{0.0f, -12.0f}, {0.05f, 4.0f}, {0.11f, -12.0f}}, {{0.0f, -22.0f}, {0.05f, -2.0f}, {0.11f, -22.0f}},
                {{0.0f, -16.0f}, {0.05f, 0.0f}, {0.11f, -16.0f}});
    Keys(*regrab, "Rig/Forearm/Palm/Thumb1", C::RotationY, {{0.0f, -24.0f}, {0.05f, 2.0f}, {0.11f, -24.0f}});

    // Let go while waiting: snatched home, most of the way in the first few hundredths
    // of a second, so that letting go in time is enough even after a long streak has
    // left the hand slow.
    auto pullBack = NewClip("HandPullBack", 0.12f);
    Keys(*pullBack, "Rig", C::PositionZ, {{0.0f, -R}, {0.035f, -0.25f * R}, {0.07f, 0.0f}});
    Keys(*pullBack, "Rig", C::PositionY, {{0.0f, 0.067f}, {0.035f, 0.04f}, {0.08f, 0.008f}, {0.11f, 0.0f}});
    Keys(*pullBack, "Rig", C::RotationZ, {{0.0f, 0.0f}});
    Keys(*pullBack, "Rig", C::RotationY, {{0.0f, 0.0f}});
    Keys(*pullBack, kPalm, C::RotationX, {{0.0f, 4.5f}, {0.06f, 0.0f}});
    CurlFingers(*pullBack, {{0.0f, -12.0f}, {0.05f, -2.0f}, {0.10f, 0.0f}}, {{0.0f, -22.0f}, {0.05f, -4.0f}, {0.10f, 0.0f}},
                {{0.0f, -16.0f}, {0.05f, -3.0f}, {0.10f, 0.0f}});
    Keys(*pullBack, "Rig/Forearm/Palm/Thumb1", C::RotationY, {{0.0f, -24.0f}, {0.10f, 0.0f}});

    // Cut: yanked back and shaken, the hand bent up at the wrist, fingers drawn in.
    auto cut = NewClip("HandCutOff", 0.45f);
    Keys(*cut, "Rig", C::PositionZ, {{0.0f, -0.5f * R}, {0.12f, 0.075f}, {0.45f, 0.055f}});
    Keys(*cut, "Rig", C::PositionY, {{0.0f, 0.03f}, {0.07f, 0.06f}, {0.25f, 0.03f}});
    Keys(*cut, "Rig", C::RotationZ, {{0.0f, 0.0f}, {0.07f, 8.0f}, {0.16f, -6.0f}, {0.25f, 3.0f}, {0.36f, 0.0f}});
    Keys(*cut, "Rig", C::RotationY, {{0.0f, 0.0f}, {0.1f, -12.0f}, {0.45f, -8.0f}});
    Keys(*cut, kPalm, C::RotationX, {{0.0f, 0.0f}, {0.1f, 35.0f}, {0.45f, 30.0f}});
    CurlFingers(*cut, {{0.0f, 0.0f}, {0.12f, -25.0f}}, {{0.0f, 0.0f}, {0.12f, -40.0f}}, {{0.0f, 0.0f}, {0.12f, -30.0f}});
    Keys(*cut, "Rig/Forearm/Palm/Thumb1", C::RotationY, {{0.0f, 0.0f}, {0.12f, -30.0f}});

    auto cutIdle = NewClip("HandCutOffIdle", 0.5f, true);
    Keys(*cutIdle, "Rig", C::PositionZ, {{0.0f, 0.055f}});
    Keys(*cutIdle, "Rig", C::PositionY, {{0.0f, 0.03f}});
    Keys(*cutIdle, "Rig", C::RotationZ, {{0.0f, 0.0f}, {0.12f, 1.8f}, {0.37f, -1.8f}, {0.5f, 0.0f}});
    Keys(*cutIdle, "Rig", C::RotationY, {{0.0f, -8.0f}});
    Keys(*cutIdle, kPalm, C::RotationX, {{0.0f, 30.0f}, {0.25f, 27.0f}, {0.5f, 30.0f}});
    CurlFingers(*cutIdle, {{0.0f, -25.0f}, {0.25f, -21.0f}, {0.5f, -25.0f}}, {{0.0f, -40.0f}}, {{0.0f, -30.0f}});
    Keys(*cutIdle, "Rig/Forearm/Palm/Thumb1", C::RotationY, {{0.0f, -30.0f}});

    // Level passed: the hand lifts and waves.
    auto next = NewClip("HandNextLevel", 1.0f);
    Keys(*next, "Rig", C::PositionZ, {{0.0f, 0.0f}});
    Keys(*next, "Rig", C::PositionY, {{0.0f, 0.0f}, {0.2f, 0.06f}, {0.75f, 0.06f}, {1.0f, 0.0f}});
    Keys(*next, "Rig", C::RotationZ, {{0.0f, 0.0f}, {0.25f, 10.0f}, {0.5f, -10.0f}, {0.7f, 7.0f}, {0.85f, 0.0f}});
    Keys(*next, "Rig", C::RotationY, {{0.0f, 0.0f}});
    Keys(*next, kPalm, C::RotationX, {{0.0f, 0.0f}, {0.2f, 12.0f}, {0.8f, 12.0f}, {1.0f, 0.0f}});
    CurlFingers(*next, {{0.0f, 0.0f}, {0.2f, 12.0f}, {0.8f, 12.0f}, {1.0f, 0.0f}}, {{0.0f, 0.0f}}, {{0.0f, 0.0f}});
    Keys(*next, "Rig/Forearm/Palm/Thumb1", C::RotationY, {{0.0f, 0.0f}, {0.2f, 15.0f}, {0.8f, 15.0f}, {1.0f, 0.0f}});

    auto c = std::make_shared<AnimatorController>();
    c->name = "Hand";
    c->parameters = {{"BackIdle", false}, {"Held", false}, {"LetGo", false}};
    const float pinchAt = kPinch / grab->length;
    c->states = {
        {"HandIdle", idle, 1.0f, {}},
        {"handMoveAni", grab, 1.0f,
         {{"HandPullBack", std::nullopt, {{"LetGo", true}}}, {"HandHoldOut", pinchAt, {{"Held", true}}}, {"HandIdle", 1.0f, {}}}},
        {"HandHoldOut", holdOut, 1.0f, {{"HandPullBack", std::nullopt, {{"Held", false}}}}},
        {"HandPullBack", pullBack, kPullBackSpeed, {{"HandIdle", 1.0f, {}}}},
        {"HandCutOff", cut, 1.0f, {}},  // the hand behaviour moves on to the rest pose
        {"HandCutOffIdle", cutIdle, 1.0f, {{"HandIdle", std::nullopt, {{"BackIdle", true}}}}},
        {"HandNextLevel", next, 1.0f, {{"HandIdle", 1.0f, {}}}},
    };
    c->entryClips = {{"handMoveAni", "HandHoldOut", regrab}};
    c->defaultState = "HandIdle";
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return shared;
}

std::shared_ptr<Material> HandMaterial() {
  static auto m = [] {
    auto mat = std::make_shared<Material>("Hand", Colors::White);
    mat->specular = 0.15f;
    mat->shininess = 18.0f;
    return mat;
  }();
  return m;
}

// Boxes on the palm and the finger segments; the forearm lies behind the blade's line
// and gets none. A blade comes from above, so each box keeps only the upper part of its
// segment: a finger that bends toward the desk does not touch it.
void AddHandColliders(const actors::SharedModel& shared, const std::vector<GameObject*>& parts) {
  constexpr float kClearance = 0.004f;
  constexpr float kUpperShare = 0.45f;
  const auto& model = shared.model;
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const std::string& name = model.parts[i].name;
    if (name == "Forearm" || model.parts[i].mesh.empty()) continue;
    auto [lo, hi] = actors::PartBounds(model, static_cast<int>(i));
    const float restY = gen::RestPivot(model, static_cast<int>(i)).y;
    lo.y = std::max({lo.y, kClearance - restY, hi.y - kUpperShare * (hi.y - lo.y)});
    if (hi.y <= lo.y) continue;
    auto* box = parts[i]->AddComponent<BoxCollider>();
    box->center = 0.5f * (lo + hi);
    box->size = hi - lo;
  }
}

Prefab MakeHandTemplate(const std::string& name) {
  return Prefab(name, [name](GameObject& root) {
    root.tag = "Hands";
    root.transform.localPosition = glm::vec3(0.0f, 0.0f, actors::kHandZ);
    const auto& shared = actors::CachedModel("Hand/" + name, [&] { return gen::MakeHand(name); });
    GameObject* rig = root.AddChild("Rig");
    auto parts = actors::AddModel(*rig, shared, HandMaterial(), true);
    AddHandColliders(shared, parts);
    root.AddComponent<Rigidbody>();
    auto* animator = root.AddComponent<Animator>();
    animator->controller = HandController_();
    auto* audio = root.AddComponent<AudioSource>();
    audio->clip = SoundClip(gen::Sound::GrabSwish);
    audio->volume = 0.7f;
    root.AddComponent<HandController>();
    root.AddComponent<HandReach>()->heldGrabClip = kHeldGrabClip;
  });
}

}  // namespace

std::vector<std::string> HandResourceNames() { return gen::HandNames(); }

void RegisterHandResources() {
  for (const auto& name : gen::HandNames()) Resources::RegisterPrefab("Hands/" + name, MakeHandTemplate(name));
}

}  // namespace qh::content
