// Collision-begin events: when, to whom, how often, and fast cuts.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine_fixture.h"

namespace qh::test {
namespace {

// Names and tags are copied when the event arrives; the pointer is kept only to compare identity.
struct Hit {
  std::string receiver, otherName, otherTag;
  GameObject* other;
  int frame;
};
// Filled by the recorders in order of delivery and shared by the tests, so SetUp has to empty it.
std::vector<Hit> hits;

class HitRecorder : public Behaviour {
  QH_TYPE(HitRecorder)
 public:
  void OnCollisionEnter(const Collision& c) override {
    hits.push_back({gameObject().name, c.name, c.tag, c.gameObject, Time::frameCount()});
  }
};

class CollisionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Physics::Reset();
    hits.clear();
    Frame();
  }
  // A template-like body: root with a Rigidbody and a recorder, the box on a child.
  GameObject* Body(const std::string& name, const std::string& tag, glm::vec3 at, glm::vec3 size,
                   Transform* parent = nullptr) {
    GameObject* root = CreateGameObject(name, parent);
    root->tag = tag;
    root->AddComponent<Rigidbody>();
    root->AddComponent<HitRecorder>();
    root->transform.localPosition = at;
    // The collider sits on a child while the recorder sits on the root, so a recorded hit shows
    // that the event went to the body's root.
    GameObject* part = root->AddChild("Mesh");
    part->AddComponent<BoxCollider>()->size = size;
    return root;
  }
  int HitsOn(const std::string& receiver) const {
    int n = 0;
    for (auto& h : hits) n += h.receiver == receiver;
    return n;
  }
};

TEST_F(CollisionTest, ABeginningContactIsRaisedAtTheStartOfTheNextFrameOnBothRootsWithNamesAndTags) {
  GameObject* hand = Body("Hand01_Base", "Player", {0, 0, 0}, {1, 0.1f, 1});
  GameObject* knife = Body("Knife", "Weapon", {0, 2, 0}, {0.2f, 0.5f, 0.2f});
  Frame();
  // The hand's top is at 0.05 and the knife is 0.5 tall, so its lower edge is now at 0.2 - 0.25 =
  // -0.05.
  knife->transform.localPosition.y = 0.2f;  // the blade reaches the hand
  Frame();
  EXPECT_TRUE(hits.empty());  // detected after the animators: delivered next frame
  // Read between frames, so the next frame's number is one higher.
  const int deliveredAt = Time::frameCount() + 1;
  Frame();
  ASSERT_EQ(hits.size(), 2u);
  for (auto& h : hits) EXPECT_EQ(h.frame, deliveredAt);
  // The order is checked too: the hand, created first, hears of the contact first.
  EXPECT_EQ(hits[0].receiver, "Hand01_Base");
  EXPECT_EQ(hits[0].otherName, "Knife");
  EXPECT_EQ(hits[0].otherTag, "Weapon");
  EXPECT_EQ(hits[0].other, knife);
  EXPECT_EQ(hits[1].receiver, "Knife");
  EXPECT_EQ(hits[1].otherName, "Hand01_Base");
  EXPECT_EQ(hits[1].otherTag, "Player");
  EXPECT_EQ(hits[1].other, hand);
}

TEST_F(CollisionTest, AContactIsRaisedOncePerContactAndAgainAfterSeparating) {
  Body("Hand", "Player", {0, 0, 0}, {1, 0.1f, 1});
  GameObject* knife = Body("Knife", "Weapon", {0, 0.2f, 0}, {0.2f, 0.5f, 0.2f});
  Frame(10);
  EXPECT_EQ(HitsOn("Hand"), 1);
  EXPECT_EQ(HitsOn("Knife"), 1);
  // The knife now spans x from 0.1 to 0.3, still within the hand's half width of 0.5.
  knife->transform.localPosition.x = 0.2f;  // still touching
  Frame(5);
  EXPECT_EQ(HitsOn("Hand"), 1);
  // The frames spent apart let the old contact end; without them the return would count as the
  // same contact.
  knife->transform.localPosition = {0, 3, 0};
  Frame(3);
  knife->transform.localPosition = {0, 0.2f, 0};
  Frame(2);
  EXPECT_EQ(HitsOn("Hand"), 2);
  EXPECT_EQ(HitsOn("Knife"), 2);
}

TEST_F(CollisionTest, SeveralTouchingCollidersOfOneBodyMakeOneContact) {
  GameObject* hand = Body("Hand", "Player", {0, 0, 0}, {1, 0.1f, 1});
  GameObject* finger = hand->AddChild("Finger");
  // The sphere around the hand's centre also reaches the knife, so two pairs of colliders touch.
  // Finger has no Rigidbody of its own and belongs to Hand, which makes it one contact.
  finger->AddComponent<SphereCollider>()->radius = 0.3f;
  Body("Knife", "Weapon", {0, 0.2f, 0}, {0.2f, 0.5f, 0.2f});
  Frame(3);
  EXPECT_EQ(HitsOn("Hand"), 1);
  EXPECT_EQ(HitsOn("Knife"), 1);
}

TEST_F(CollisionTest, CollidersOfOneBodyNeverCollideWithEachOther) {
  GameObject* hand = Body("Hand", "Player", {0, 0, 0}, {1, 1, 1});
  // Thumb overlaps the hand's box completely, but without its own Rigidbody it is part of the same
  // body.
  hand->AddChild("Thumb")->AddComponent<BoxCollider>();
  Frame(3);
  EXPECT_TRUE(hits.empty());
}

TEST_F(CollisionTest, AFastCutDoesNotPassThroughAThinHand) {
  Body("Hand", "Player", {0, 0, 0}, {1, 0.1f, 1});
  GameObject* knife = Body("Knife", "Weapon", {0, 0.8f, 0}, {0.1f, 0.1f, 0.1f});
  Frame();
  // The frame before this gives the physics a starting position to sweep from, and the check shows
  // that the two did not touch there.
  ASSERT_TRUE(hits.empty());
  knife->transform.localPosition.y = -0.7f;  // 1.5 units in one 1/60 s frame: no overlap at either end
  // One frame to detect the contact and one to deliver it.
  Frame(2);
  EXPECT_EQ(HitsOn("Hand"), 1);
  EXPECT_EQ(HitsOn("Knife"), 1);
}

TEST_F(CollisionTest, AFastSphereThatMissesSideways) {
  Body("Hand", "Player", {0, 0, 0}, {1, 0.1f, 1});
  GameObject* ball = CreateGameObject("Ball");
  ball->AddComponent<SphereCollider>()->radius = 0.05f;
  // The hand ends at x = 0.5 and the ball's near side is at 1.95, so the whole path stays clear of
  // it.
  ball->transform.localPosition = {2, 0.8f, 0};
  Frame();
  ball->transform.localPosition = {2, -0.7f, 0};  // passes beside the hand
  Frame(2);
  EXPECT_TRUE(hits.empty());
}

TEST_F(CollisionTest, ATeleportedObjectDoesNotSweep) {
  Body("Hand", "Player", {0, 0, 0}, {1, 0.1f, 1});
  GameObject* knife = Body("Knife", "Weapon", {0, 0.8f, 0}, {0.1f, 0.1f, 0.1f});
  Frame();
  knife->transform.localPosition.y = -0.7f;
  // The jump is the same as in the fast cut above; this call, made after the move and before the
  // next frame, is the only difference.
  Physics::Teleported(*knife);
  Frame(2);
  EXPECT_TRUE(hits.empty());
}

TEST_F(CollisionTest, InactiveObjectsAndDisabledCollidersAreIgnored) {
  GameObject* hand = Body("Hand", "Player", {0, 0, 0}, {1, 0.1f, 1});
  GameObject* knife = Body("Knife", "Weapon", {0, 3, 0}, {0.2f, 0.5f, 0.2f});
  Frame();
  hand->SetActive(false);
  knife->transform.localPosition.y = 0.2f;
  Frame(3);
  EXPECT_TRUE(hits.empty());
  knife->transform.localPosition.y = 3.0f;
  // The hand becomes active again in this same frame, so the jump from 0.2 to 3 must not be swept
  // as a cut through it.
  Physics::Teleported(*knife);
  hand->SetActive(true);
  Frame();
  // Only the collider is switched off here; the knife object itself stays active.
  knife->GetComponentInChildren<BoxCollider>()->enabled = false;
  knife->transform.localPosition.y = 0.2f;
  Frame(3);
  EXPECT_TRUE(hits.empty());
  // Nothing moves this time: enabling a collider that already overlaps is enough to begin a
  // contact.
  knife->GetComponentInChildren<BoxCollider>()->enabled = true;
  Frame(2);
  EXPECT_EQ(HitsOn("Hand"), 1);
}

TEST_F(CollisionTest, WithoutARigidbodyTheTopLevelRootIsTheBody) {
  GameObject* desk = CreateGameObject("Desk");
  desk->tag = "Desk";
  desk->AddComponent<HitRecorder>();
  GameObject* top = desk->AddChild("Top");
  top->AddComponent<BoxCollider>()->size = {4, 0.1f, 4};
  GameObject* coin = CreateGameObject("Coin");
  coin->AddComponent<HitRecorder>();
  // Desk top and coin both sit at the origin, so they overlap from the first frame.
  coin->AddChild("Disc")->AddComponent<SphereCollider>()->radius = 0.1f;
  Frame(2);
  ASSERT_EQ(HitsOn("Desk"), 1);
  ASSERT_EQ(HitsOn("Coin"), 1);
  for (auto& h : hits)
    if (h.receiver == "Coin") {
      // The tag was set on Desk and not on Top, which holds the collider, so the other side is
      // also reported by its root.
      EXPECT_EQ(h.otherTag, "Desk");
    }
}

TEST_F(CollisionTest, BoxesAreOrientedAndScaled) {
  GameObject* box = CreateGameObject("Box");
  box->AddComponent<HitRecorder>();
  box->AddComponent<BoxCollider>();  // unit cube
  GameObject* ball = CreateGameObject("Ball");
  ball->AddComponent<SphereCollider>()->radius = 0.1f;
  ball->transform.localPosition = {0.65f, 0, 0};  // beyond the unrotated face (0.5 + 0.1)
  Frame(2);
  EXPECT_TRUE(hits.empty());
  // The ball's near side is at 0.65 - 0.1 = 0.55, between the flat face at 0.5 and the turned
  // corner.
  box->transform.SetLocalEulerAngles({0, 0, 45});  // the corner reaches 0.707
  Frame(2);
  EXPECT_EQ(HitsOn("Box"), 1);

  ball->transform.localPosition = {1.4f, 0, 0};
  box->transform.SetLocalEulerAngles({0, 0, 0});
  // Both have jumped, so both are marked; the next frames should see only the final, separate
  // places.
  Physics::Teleported(*box);
  Physics::Teleported(*ball);
  Frame(2);
  EXPECT_EQ(HitsOn("Box"), 1);  // separated
  // The ball's near side is at 1.3, so the stretched face now covers it. The count can rise to 2
  // only because the contact ended in the frames before.
  box->transform.localScale = {3, 1, 1};  // face at 1.5
  Frame(2);
  EXPECT_EQ(HitsOn("Box"), 2);
}

class DestroysInUpdate : public Behaviour {
  QH_TYPE(DestroysInUpdate)
 public:
  GameObject* victim = nullptr;
  void Update() override {
    if (victim) Destroy(victim);
    // Cleared so that later updates do not touch an object that is already destroyed.
    victim = nullptr;
  }
};

TEST_F(CollisionTest, AContactWhoseRootIsDestroyedBeforeDeliveryRaisesNothing) {
  Body("Hand", "Player", {0, 0, 0}, {1, 0.1f, 1});
  GameObject* knife = Body("Knife", "Weapon", {0, 0.2f, 0}, {0.2f, 0.5f, 0.2f});
  // The pair overlaps from the start, and the knife is marked for destruction in the first frame's
  // Update. It still exists when contacts are detected but is gone before the next frame delivers
  // them, so the surviving hand gets no event either.
  CreateGameObject("Killer")->AddComponent<DestroysInUpdate>()->victim = knife;
  Frame(3);  // touching at the frame's Detect, gone at its end
  EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace qh::test
