// The object model's life cycle: when hooks run, in which order, and what survives what.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "engine_fixture.h"

namespace qh {
namespace {

// Drives objects through single frames and checks which hooks ran, and when. Recorder pushes
// entries such as "a.Start@1" into this shared list, the number being the frame count, and tests
// compare or search it. Small behaviours spawn, destroy, deactivate or throw from inside hooks,
// while the engine is running them. The list is global and outlives each fixture, so SetUp must
// empty it before a test begins.
std::vector<std::string> trace;

class Recorder : public Behaviour {
  QH_TYPE(Recorder)
  QH_METHODS(Recorder, QH_METHOD(Called))
 public:
  explicit Recorder(std::string id) : id(std::move(id)) {}
  std::string id;
  void Awake() override { trace.push_back(id + ".Awake"); }
  void OnEnable() override { trace.push_back(id + ".OnEnable"); }
  void Start() override { trace.push_back(id + ".Start@" + std::to_string(Time::frameCount())); }
  void Update() override { trace.push_back(id + ".Update@" + std::to_string(Time::frameCount())); }
  void OnDisable() override { trace.push_back(id + ".OnDisable"); }
  void OnDestroy() override { trace.push_back(id + ".OnDestroy"); }
  void Called() { trace.push_back(id + ".Called@" + std::to_string(Time::frameCount())); }
};

class LifecycleTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    trace.clear();
  }
  Recorder* Make(const std::string& id, Transform* parent = nullptr) {
    GameObject* o = CreateGameObject(id, parent);
    return o->AddComponent<Recorder>(id);
  }
  bool Has(const std::string& entry) { return std::find(trace.begin(), trace.end(), entry) != trace.end(); }
  // Gives -1 for a missing entry, which is below every real index, so an ordering check also needs
  // proof that the earlier entry exists.
  int IndexOf(const std::string& entry) {
    auto it = std::find(trace.begin(), trace.end(), entry);
    return it == trace.end() ? -1 : static_cast<int>(it - trace.begin());
  }
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunAtOnceStartBeforeFirstUpdateInCreationOrder) {
  Make("a");
  Make("b");
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start@1", "b.Start@1",
                                             "a.Update@1", "b.Update@1"}));
}

class SpawnsInUpdate : public Behaviour {
  QH_TYPE(SpawnsInUpdate)
 public:
  bool spawned = false;
  void Update() override {
    if (spawned) return;
    spawned = true;
    GameObject* o = CreateGameObject("late");
    o->AddComponent<Recorder>("late");
  }
};

TEST_F(LifecycleTest, ObjectCreatedDuringAFrameStartsOnTheNextOne) {
  CreateGameObject("spawner")->AddComponent<SpawnsInUpdate>();
  Frame();  // spawner starts and spawns in its Update
  EXPECT_TRUE(Has("late.Awake"));
  EXPECT_FALSE(Has("late.Start@1"));
  EXPECT_FALSE(Has("late.Update@1"));
  Frame();
  EXPECT_TRUE(Has("late.Start@2"));
  EXPECT_LT(IndexOf("late.Start@2"), IndexOf("late.Update@2"));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivatedAndStartsNextFrame) {
  GameObject* parent = CreateGameObject("parent");
  parent->SetActive(false);
  Make("child", &parent->transform);
  Frame(2);
  EXPECT_TRUE(trace.empty()) << "nothing runs inside an inactive parent";
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"child.Awake", "child.OnEnable"}));
  // Two frames passed while the parent was inactive, so this is frame 3. Awake came at once with
  // SetActive, but Start had to wait for a frame.
  Frame();
  EXPECT_TRUE(Has("child.Start@3"));
  parent->SetActive(false);
  EXPECT_TRUE(Has("child.OnDisable"));
  trace.clear();
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"child.OnEnable"})) << "Awake runs only once";
}

class Peek : public Behaviour {
  QH_TYPE(Peek)
 public:
  int* seen = nullptr;
  void Awake() override {
    // The pointer is assigned after AddComponent returns, so an Awake run inside AddComponent
    // would find null here and leave the test's -1 untouched.
    if (seen) *seen = gameObject().transform.childCount();
  }
};

TEST_F(LifecycleTest, TemplateCopyAwakensInsideInstantiateWithTheWholeTreeBuilt) {
  int childrenSeenInAwake = -1;
  Prefab p("Knife01", [&](GameObject& root) {
    // Peek goes on before the two children, so an Awake run before the tree was complete would not
    // report 2.
    root.AddComponent<Peek>()->seen = &childrenSeenInAwake;
    root.AddChild("Blade");
    root.AddChild("Handle");
  });
  GameObject* copy = Instantiate(p);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Knife01") << "a copy keeps the template's exact name";
  EXPECT_EQ(childrenSeenInAwake, 2);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Recorder* r = Make("victim");
  Ref<GameObject> ref(&r->gameObject());
  Ref<Recorder> refComponent(r);
  Frame();
  Destroy(&r->gameObject());
  EXPECT_TRUE(ref) << "still there until the frame ends";
  EXPECT_NE(Find("victim"), nullptr);
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(refComponent);
  EXPECT_EQ(Find("victim"), nullptr);
  EXPECT_TRUE(Has("victim.OnDisable"));
  EXPECT_TRUE(Has("victim.OnDestroy"));
  // An emptied Ref throws when used. The raw pointer r has no such check and must not be used once
  // the object is gone.
  EXPECT_THROW(ref->SetActive(true), NullReference);
}

// Asks, from its first hook that runs in a frame, to be destroyed after a delay.
class DestroysSelf : public Behaviour {
  QH_TYPE(DestroysSelf)
 public:
  float delay = 0.0f;
  bool asked = false;
  void Start() override {
    Destroy(&gameObject(), delay);
    asked = true;
  }
};

// Quarter-second frames, so frame times are exact and the delays fall on them.
class DelayedDestroyTest : public test::EngineTest {
 protected:
  DelayedDestroyTest() : EngineTest(0.25) {}
};

TEST_F(DelayedDestroyTest, ObjectGoesAtTheEndOfTheFirstFrameThatReachesTheDelay) {
  struct Case {
    float delay;
    int framesAfter;  // whole frames the object lives through after the one that asked
  };
  // With quarter-second frames, 0.6 is not reached at 0.25 or 0.5 but at 0.75, hence 3 frames.
  // Zero and negative delays end in the asking frame itself, hence 0.
  const Case cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.25f, 1}, {0.5f, 2}, {0.6f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay);
    GameObject* o = CreateGameObject("victim");
    Ref<DestroysSelf> self = o->AddComponent<DestroysSelf>();
    self->delay = c.delay;
    Ref<GameObject> ref(o);
    while (self && !self->asked) Frame();  // without a delay it is gone in the frame that asked
    int after = 0;
    // Counts frames until the Ref empties. The cap of 10 turns an object that never goes into a
    // wrong count instead of an endless loop.
    for (; ref && after < 10; ++after) {
      EXPECT_NE(Find("victim"), nullptr) << "seen until it goes";
      Frame();
    }
    EXPECT_EQ(after, c.framesAfter);
    EXPECT_EQ(Find("victim"), nullptr);
  }
}

TEST_F(DelayedDestroyTest, PlainDestroyWinsAndTheLateOneFindsNothing) {
  GameObject* o = CreateGameObject("victim");
  Ref<GameObject> ref(o);
  // The delayed request is made first but comes due later. The four extra frames below add a full
  // second, which carries the clock past 0.5 with the object already gone.
  Destroy(o, 0.5f);
  Destroy(o);
  Frame();
  EXPECT_FALSE(ref);
  Frame(4);  // the delayed request comes due on an object that is gone
  EXPECT_EQ(Find("victim"), nullptr);
}

class DestroysOthers : public Behaviour {
  QH_TYPE(DestroysOthers)
 public:
  std::vector<GameObject*> victims;
  // Changes the set of objects while Updates are being run: it marks others for destruction, adds
  // one and switches its own object off. Switching itself off also stops further Updates, so only
  // one newcomer is made.
  void Update() override {
    for (auto* v : victims) Destroy(v);
    victims.clear();
    CreateGameObject("newcomer")->AddComponent<Recorder>("newcomer");
    gameObject().SetActive(false);
  }
};

TEST_F(LifecycleTest, IterationSurvivesObjectsCreatedDeactivatedAndDestroyedByHooks) {
  // Created first, so its Update runs before those of a and b, which are already marked for
  // destruction when their turn comes.
  auto* killer = CreateGameObject("killer")->AddComponent<DestroysOthers>();
  Recorder* a = Make("a");
  Recorder* b = Make("b");
  killer->victims = {&a->gameObject(), &b->gameObject()};
  Frame();
  // Destroy is deferred, so the rest of this frame's Updates still run.
  EXPECT_TRUE(Has("a.Update@1"));
  EXPECT_TRUE(Has("b.Update@1"));
  Frame();
  EXPECT_FALSE(Has("a.Update@2"));
  EXPECT_TRUE(Has("newcomer.Update@2"));
}

class Throws : public Behaviour {
  QH_TYPE(Throws)
 public:
  Ref<GameObject> nothing;
  void Update() override {
    trace.push_back("throws.before");
    nothing->SetActive(false);  // empty reference
    trace.push_back("throws.after");
  }
};

TEST_F(LifecycleTest, ExceptionEndsOnlyThatHook) {
  Make("a");
  // Sits between a and b, so b's Update shows that the frame went on past the exception.
  CreateGameObject("bad")->AddComponent<Throws>();
  Make("b");
  Frame(2);
  EXPECT_TRUE(Has("a.Update@2"));
  EXPECT_TRUE(Has("b.Update@2"));
  EXPECT_TRUE(Has("throws.before"));
  EXPECT_FALSE(Has("throws.after"));
  EXPECT_TRUE(LoggedContaining("Throws.Update on 'bad'"));
}

TEST_F(LifecycleTest, FindSeesActiveObjectsOnly) {
  GameObject* a = CreateGameObject("Weapons");
  a->tag = "Weapon";
  GameObject* child = CreateGameObject("Knife", &a->transform);
  child->tag = "Weapon";
  EXPECT_EQ(Find("Weapons"), a);
  EXPECT_EQ(Find("Weapons/Knife"), child);
  EXPECT_EQ(FindGameObjectsWithTag("Weapon").size(), 2u);
  // Only the parent is switched off. The child's own flag is untouched, yet it disappears from
  // searches by name and by tag.
  a->SetActive(false);
  EXPECT_EQ(Find("Weapons"), nullptr);
  EXPECT_EQ(Find("Knife"), nullptr);
  EXPECT_EQ(FindWithTag("Weapon"), nullptr);
}

TEST_F(LifecycleTest, SetParentKeepsWorldOrLocalPlacement) {
  GameObject* parent = CreateGameObject("parent");
  parent->transform.localPosition = {10, 0, 0};
  parent->transform.localScale = {2, 2, 2};
  GameObject* a = CreateGameObject("a");
  a->transform.localPosition = {1, 2, 3};
  a->transform.SetParent(&parent->transform);
  // To hold this world position under the parent, the local one has to become (-4.5, 1, 1.5): x is
  // (1 - 10) / 2.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a->transform.position(), glm::vec3(1, 2, 3), 1e-5f)));
  GameObject* b = CreateGameObject("b");
  b->transform.localPosition = {1, 2, 3};
  b->transform.SetParent(&parent->transform, false);
  EXPECT_TRUE(glm::all(glm::epsilonEqual(b->transform.localPosition, glm::vec3(1, 2, 3), 1e-5f)));
  // The local values are kept, so the parent scales and moves them: x is 10 + 2 * 1 = 12, y is 2 *
  // 2 = 4 and z is 2 * 3 = 6.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(b->transform.position(), glm::vec3(12, 4, 6), 1e-5f)));
}

TEST_F(LifecycleTest, SceneLoadsAtTheEndOfTheFrameAndKeptObjectsSurvive) {
  SceneManager::Register("TestA", [](Scene& s) { s.CreateRoot("fromA")->AddComponent<Recorder>("fromA"); });
  SceneManager::Register("TestB", [](Scene& s) { s.CreateRoot("fromB"); });
  // Loads at once, unlike LoadScene below, so the kept object is created with TestA already active
  // and needs DontDestroyOnLoad to outlast it.
  ASSERT_TRUE(SceneManager::LoadSceneNow("TestA"));
  GameObject* kept = CreateGameObject("kept");
  DontDestroyOnLoad(kept);
  Frame();
  SceneManager::LoadScene("TestB");
  EXPECT_EQ(SceneManager::ActiveSceneName(), "TestA") << "the load waits for the end of the frame";
  Frame();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "TestB");
  EXPECT_EQ(Find("fromA"), nullptr);
  EXPECT_NE(Find("fromB"), nullptr);
  EXPECT_EQ(Find("kept"), kept);
  EXPECT_TRUE(Has("fromA.OnDestroy"));
  SceneManager::LoadScene("NoSuchScene");
  // An unknown name is reported during the call itself, as no frame runs in between.
  EXPECT_TRUE(LoggedContaining("NoSuchScene"));
}

}  // namespace
}  // namespace qh
