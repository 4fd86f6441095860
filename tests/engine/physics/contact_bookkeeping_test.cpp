// What the physics keeps between frames (bodies, contacts, still shapes, the sweep order)
// follows changes to the hierarchy, the colliders and the set of bodies.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine_fixture.h"

namespace qh::test {
namespace {

std::map<std::string, int> hitsOn;

class Counter : public Behaviour {
  QH_TYPE(Counter)
 public:
  void OnCollisionEnter(const Collision&) override { ++hitsOn[gameObject().name]; }
};

class ContactBookkeepingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    hitsOn.clear();
    Frame();
  }
  GameObject* Box(const std::string& name, glm::vec3 at, glm::vec3 size = glm::vec3(1.0f), Transform* parent = nullptr) {
    GameObject* o = CreateGameObject(name, parent);
    o->AddComponent<Counter>();
    o->AddComponent<BoxCollider>()->size = size;
    o->transform.localPosition = at;
    return o;
  }
};

TEST_F(ContactBookkeepingTest, AStillBoxThatGrowsIntoAnotherBeginsAContact) {
  Box("A", {0, 0, 0});
  GameObject* b = Box("B", {2, 0, 0});
  Frame(3);
  EXPECT_TRUE(hitsOn.empty());
  b->GetComponent<BoxCollider>()->size = {3, 1, 1};  // reaches x = 0.5
  Frame(2);
  EXPECT_EQ(hitsOn["A"], 1);
  EXPECT_EQ(hitsOn["B"], 1);
}

TEST_F(ContactBookkeepingTest, ARigidbodyAddedLaterSplitsTheBody) {
  GameObject* root = Box("Root", {0, 0, 0});
  root->AddComponent<Rigidbody>();
  GameObject* part = Box("Part", {0.5f, 0, 0}, glm::vec3(1.0f), &root->transform);
  Frame(3);
  EXPECT_TRUE(hitsOn.empty());  // one body
  part->AddComponent<Rigidbody>();
  Frame(2);
  EXPECT_EQ(hitsOn["Root"], 1);
  EXPECT_EQ(hitsOn["Part"], 1);
}

TEST_F(ContactBookkeepingTest, ReparentingJoinsAndSplitsBodies) {
  GameObject* a = Box("A", {0, 0, 0});
  GameObject* b = Box("B", {0.5f, 0, 0});
  Frame(2);
  ASSERT_EQ(hitsOn["A"], 1);
  b->transform.SetParent(&a->transform);  // one body now: the contact ends
  Frame(2);
  EXPECT_EQ(hitsOn["A"], 1);
  b->transform.SetParent(nullptr);  // two again, still overlapping: a new contact
  Frame(2);
  EXPECT_EQ(hitsOn["A"], 2);
  EXPECT_EQ(hitsOn["B"], 2);
}

// Bodies made and destroyed around a lasting contact shift every body's place in the
// physics' lists; the lasting contact must not begin again.
TEST_F(ContactBookkeepingTest, ALastingContactSurvivesBodiesComingAndGoing) {
  struct Case {
    const char* name;
    bool destroyFirst;  // destroy the body made before the pair (else add new ones)
  };
  for (const Case& c : {Case{"one made before the pair is destroyed", true}, Case{"more are made", false}}) {
    SCOPED_TRACE(c.name);
    World::Get().Reset();
    Physics::Reset();
    hitsOn.clear();
    GameObject* first = Box("First", {-20, 0, 0});
    Box("B", {0, 0, 0});
    Box("C", {0.5f, 0.5f, 0});
    Frame(2);
    ASSERT_EQ(hitsOn["B"], 1);
    if (c.destroyFirst) {
      Destroy(first);
    } else {
      for (int i = 0; i < 40; ++i) Box("More", {-10.0f - 2.0f * static_cast<float>(i), 5, 0});
    }
    Frame(3);
    EXPECT_EQ(hitsOn["B"], 1);
    EXPECT_EQ(hitsOn["C"], 1);
  }
}

TEST_F(ContactBookkeepingTest, ABodyDestroyedAndAnotherMadeInItsPlaceBeginsANewContact) {
  Box("A", {0, 0, 0});
  GameObject* b = Box("B", {0.5f, 0, 0});
  Frame(2);
  ASSERT_EQ(hitsOn["A"], 1);
  Destroy(b);
  Frame();
  Box("B2", {0.5f, 0, 0});
  Frame(2);
  EXPECT_EQ(hitsOn["A"], 2);
  EXPECT_EQ(hitsOn["B2"], 1);
}

// Placements the physics composes itself and those it reads from the world matrix agree:
// a ball just beyond or just inside the face of a box under differently scaled parents.
TEST_F(ContactBookkeepingTest, ParentScalesPlaceTheBoxTheSameWayAsTheMatrix) {
  struct Case {
    const char* name;
    glm::vec3 parentScale;
    glm::vec3 childAngles;
    float faceX;  // where the box's +x face ends up
  };
  const Case cases[] = {
      {"uniform parent", {2, 2, 2}, {0, 0, 0}, 1.0f},
      {"uneven parent", {3, 1, 1}, {0, 0, 0}, 1.5f},
      {"uneven parent, child turned", {3, 1, 1}, {0, 0, 90}, 1.5f},
      {"mirrored parent", {-2, 2, 2}, {0, 0, 0}, 1.0f},
  };
  for (const Case& c : cases) {
    for (float gap : {0.05f, -0.05f}) {
      SCOPED_TRACE(std::string(c.name) + (gap > 0 ? ", apart" : ", touching"));
      World::Get().Reset();
      Physics::Reset();
      hitsOn.clear();
      GameObject* parent = CreateGameObject("Parent");
      parent->AddComponent<Counter>();
      parent->transform.localScale = c.parentScale;
      GameObject* box = Box("Box", {0, 0, 0}, glm::vec3(1.0f), &parent->transform);
      box->transform.SetLocalEulerAngles(c.childAngles);
      GameObject* ball = CreateGameObject("Ball");
      ball->AddComponent<SphereCollider>()->radius = 0.1f;
      ball->transform.localPosition = {c.faceX + 0.1f + gap, 0, 0};
      Frame(2);
      EXPECT_EQ(hitsOn["Parent"], gap > 0 ? 0 : 1);
    }
  }
}

}  // namespace
}  // namespace qh::test
