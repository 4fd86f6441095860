// The motion and geometry of the actor templates, checked through the real animator and
// physics: a hand never lies on the desk, an idle hand is out of every blade's reach, a
// reaching hand is cut and bleeds, a blade that misses strikes sparks from the desk.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "actor_fixture.h"
#include "actors/knife_edge.h"
#include "content/actors/actor_kit.h"
#include "content/gen/hands.h"

namespace qh::test {
namespace {

// Lowest and highest world y over a body's boxes, and its extent along z.
struct Extent {
  // The bounds start inside out, so the first corner measured replaces them. A body without boxes
  // keeps them that way, with its minimum above its maximum.
  float minY = std::numeric_limits<float>::max(), maxY = -std::numeric_limits<float>::max();
  float minZ = std::numeric_limits<float>::max(), maxZ = -std::numeric_limits<float>::max();
};
// Measures the collision boxes, not the drawn meshes, because contact between hand, desk and blade
// is what these tests are about. It reads the pose of the current frame, so callers step frames
// and keep their own running minimum or maximum.
Extent BoxExtent(const GameObject& root) {
  Extent e;
  std::vector<BoxCollider*> boxes;
  root.GetComponentsInChildren(boxes, true);
  for (const BoxCollider* b : boxes) {
    const glm::mat4 m = b->gameObject().transform.localToWorldMatrix();
    for (int i = 0; i < 8; ++i) {
      // The three low bits of i pick the sign on x, y and z: i = 5 is binary 101, which gives +x,
      // -y, +z. All eight corners are needed because a turned box can have any of them lowest in
      // world space.
      const glm::vec3 corner = b->center + 0.5f * b->size * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
      const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
      e.minY = std::min(e.minY, w.y);
      e.maxY = std::max(e.maxY, w.y);
      e.minZ = std::min(e.minZ, w.z);
      e.maxZ = std::max(e.maxZ, w.z);
    }
  }
  return e;
}

class MotionTest : public ActorTest {};

TEST_F(MotionTest, NoHandPoseTouchesTheDesk) {
  for (const std::string& name : content::HandResourceNames()) {
    SCOPED_TRACE(name);
    Restart();
    HandController* hand = SpawnHand(name);
    ASSERT_NE(hand, nullptr);
    Frame();
    for (const char* state : {"HandIdle", "handMoveAni", "HandCutOff", "HandCutOffIdle", "HandNextLevel"}) {
      SCOPED_TRACE(state);
      hand->HandAnimator->Play(state);
      Frame();
      float lowest = 1.0f;
      // The box is measured before each step, so the pose left by the frame after Play counts too.
      // Seventy frames of 1/64 s cover about 1.1 s of the motion.
      for (int i = 0; i < 70; ++i) {
        lowest = std::min(lowest, BoxExtent(hand->gameObject()).minY);
        Frame();
      }
      EXPECT_GT(lowest, 0.0f);
    }
  }
  EXPECT_FALSE(Logged("手被切到了！"));
}

// The boss flag decides whether the weapon is also tried under "BossCopy" and how many frames a
// cut is delayed to meet the hand.
struct Weapon {
  std::string name;
  Prefab prefab;
  bool boss;
};
std::vector<Weapon> AllWeapons() {
  std::vector<Weapon> out;
  for (bool child : {false, true}) {
    for (auto& p : content::KnifeTemplates(child)) out.push_back({p.name(), p, false});
    for (auto& p : content::BossTemplates(child)) out.push_back({p.name(), p, true});
  }
  return out;
}

class StrikeTest : public ActorTest {
 protected:
  // A hand, and the weapon where the game puts it (a boss copy under "BossCopy").
  void Stage(const Weapon& w, bool copy) {
    Restart();
    FillMoney(10);
    hand = SpawnHand();
    GameObject* knife = Instantiate(w.prefab);
    if (copy) {
      GameObject* parent = CreateGameObject("BossCopy");
      knife->transform.SetParent(&parent->transform, true);
    }
    ai = knife->GetComponent<KnifeAI>();
    gm->_kReadySpeed = 1.0f;
    Frame(2);
    // Set after the first frames because the knife draws its own interval when it starts, which
    // would overwrite this value.
    ai->cutInterval = 1.0e6f;  // only the cuts played below
    ai->knifeAnimator->Play("KnifeReady");
    RunUntil(Time::timeAsDouble() + 1.0);
    ASSERT_EQ(State(ai->knifeAnimator.get()), "KnifeReadyIdle");
  }
  // Watches for a second; returns whether the sparks and the pool appeared.
  void Watch(bool& sparks, bool& pool) {
    // Both flags latch, since the sparks remove themselves after about a second and could be gone
    // by the last of the 64 frames.
    sparks = pool = false;
    for (int i = 0; i < 64; ++i) {
      Frame();
      sparks = sparks || Find("Sparks");
      pool = pool || Find("BloodPoolGrowing");
    }
  }
  HandController* hand = nullptr;
  KnifeAI* ai = nullptr;
};

TEST_F(StrikeTest, AnIdleHandIsOutOfEveryBladesReach) {
  for (const Weapon& w : AllWeapons()) {
    for (bool copy : {false, true}) {
      if (copy && !w.boss) continue;
      for (const char* cut : {"KnifeCut", "KnifeCut2"}) {
        SCOPED_TRACE(w.name + (copy ? " (copy) " : " ") + cut);
        Stage(w, copy);
        // Drops what staging logged, so the check for the cut line below covers this strike alone.
        log_.clear();
        ai->knifeAnimator->Play(cut);
        bool sparks = false, pool = false;
        Watch(sparks, pool);
        EXPECT_TRUE(sparks) << "the blade should strike the desk";
        EXPECT_FALSE(pool);
        EXPECT_FALSE(Logged("手被切到了！"));
        EXPECT_TRUE(gm->gameState);
        EXPECT_TRUE(ai->knifeAnimator->GetCurrentAnimatorStateInfo(0).IsName("KnifeRest"));
      }
    }
  }
}

TEST_F(StrikeTest, AReachingHandIsCutAndBleeds) {
  for (const Weapon& w : AllWeapons()) {
    for (bool copy : {false, true}) {
      if (copy && !w.boss) continue;
      for (const char* cut : {"KnifeCut", "KnifeCut2"}) {
        SCOPED_TRACE(w.name + (copy ? " (copy) " : " ") + cut);
        Stage(w, copy);
        log_.clear();
        // A tap sends the hand to the stack; the blade is timed to arrive at full reach.
        Down();
        // A frame between press and release lets the hand see the finger down before it lifts.
        Frame();
        Up();
        Frame();
        ASSERT_EQ(State(hand->HandAnimator.get()), "handMoveAni");
        const bool hitch = std::string(cut) == "KnifeCut";
        // KnifeCut takes about four frames longer to land than KnifeCut2, so it starts that much
        // earlier. A knife waits 5 - 4 = 1 frame for KnifeCut and 5 for KnifeCut2; a boss waits 2
        // and 6.
        Frame((w.boss ? 6 : 5) - (hitch ? 4 : 0));
        ai->knifeAnimator->Play(cut);
        bool sparks = false, pool = false;
        Watch(sparks, pool);
        EXPECT_GE(CountLog("手被切到了！"), 1);
        EXPECT_TRUE(pool);
        EXPECT_TRUE(sparks) << "a cut through the hand strikes the desk as well";
        auto* knifeAudio = ai->gameObject().GetComponent<AudioSource>();
        ASSERT_TRUE(knifeAudio);
        EXPECT_EQ(knifeAudio->clip, gm->AudioClip[4]) << "with the desk's sound";
        EXPECT_FALSE(gm->gameState);
        EXPECT_TRUE(gm->SettleAccountsNotLBUI->activeSelf()) << "the game should have ended";
        // Either state is accepted because the cut animation may have moved on to its idle during
        // the second watched.
        const std::string state = State(hand->HandAnimator.get());
        EXPECT_TRUE(state == "HandCutOff" || state == "HandCutOffIdle") << state;
      }
    }
  }
}

// The grab's highest point is measured first, with no weapon in the scene, and kept as a plain
// number across the restarts. Each weapon is then measured alone against it, so no contact can
// disturb either motion.
TEST_F(StrikeTest, AGrabPassesUnderAWaitingOrArrivingBlade) {
  Restart();
  HandController* h = SpawnHand();
  Frame();
  h->HandAnimator->Play("handMoveAni");
  float handTop = 0.0f;
  for (int i = 0; i < 30; ++i) {
    Frame();
    handTop = std::max(handTop, BoxExtent(h->gameObject()).maxY);
  }
  for (const Weapon& w : AllWeapons()) {
    SCOPED_TRACE(w.name);
    Restart();
    GameObject* knife = Instantiate(w.prefab);
    Frame(2);
    auto* animator = knife->GetComponent<Animator>();
    for (const char* state : {"KnifeAppear", "KnifeRest"}) {
      SCOPED_TRACE(state);
      animator->Play(state);
      float lowest = 1.0f;
      for (int i = 0; i < 110; ++i) {
        Frame();
        lowest = std::min(lowest, BoxExtent(*knife).minY);
      }
      // The 0.03 is clearance above the top of the grab, so a change that raises the hand or
      // lowers a blade fails here before the two meet.
      EXPECT_GT(lowest, handTop + 0.03f);
    }
  }
}

TEST_F(MotionTest, AGrabReachesTheStackAndComesBack) {
  HandController* hand = SpawnHand();
  Frame();
  GameObject* tip = hand->gameObject().FindChild("Rig/Forearm/Palm/Middle1/Middle2/Middle3");
  ASSERT_NE(tip, nullptr);
  const float restZ = tip->transform.position().z;
  hand->HandAnimator->Play("handMoveAni");
  // Reaching towards the stack lowers z, so the smallest z seen is the furthest reach.
  float nearest = restZ;
  for (int i = 0; i < 30; ++i) {
    Frame();
    nearest = std::min(nearest, tip->transform.position().z);
  }
  // The last joint is a few centimetres short of the fingertip: over the stack's near half.
  EXPECT_LT(nearest, content::actors::kMoneyZ + 0.09f);
  // Bounds the reach on the far side: the joint may pass the stack's centre line by less than
  // 0.02.
  EXPECT_GT(nearest, content::actors::kMoneyZ - 0.02f);
  EXPECT_GT(restZ, content::actors::kBladeZ + 0.07f) << "a resting hand must stay well short of the blade";
  // With no finger down, the 30 frames above are enough for one grab to finish and fall back to
  // idle.
  EXPECT_EQ(State(hand->HandAnimator.get()), "HandIdle");
  EXPECT_NEAR(tip->transform.position().z, restZ, 1e-4f);
}

}  // namespace
}  // namespace qh::test
