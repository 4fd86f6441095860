// The scene pause: what stands still, what goes on, who may hold it, and what clears it.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/main_thread.h"
#include "engine/core/pause.h"
#include "engine/physics/colliders.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui_fixture.h"

namespace qh::test {
namespace {

// Runs scenes under a pause and compares what moved with what stood still. Ticker counts its
// callbacks and notes the game time of the timed ones; tests take the counts, pause, run frames
// and expect them to move again only after ResumeScene. Two clocks matter: game time stops, while
// unscaled time runs on at 60 frames a second. A pause belongs to the address passed in, and lasts
// until its last holder resumes or a scene load clears it.
class Ticker : public Behaviour {
  QH_TYPE(Ticker)
  QH_METHODS(Ticker, QH_METHOD(Once), QH_METHOD(Every))
 public:
  int starts = 0, updates = 0, onGUIs = 0, once = 0, every = 0, waited = 0, frames = 0, hits = 0;
  double onceAt = -1.0, waitedAt = -1.0;
  void Start() override { ++starts; }
  void Update() override { ++updates; }
  void OnGUI() override { ++onGUIs; }
  void OnCollisionEnter(const Collision&) override { ++hits; }
  void Once() {
    ++once;
    onceAt = Time::timeAsDouble();
  }
  void Every() { ++every; }
  Routine WaitASecond() {
    co_await Wait(1.0f);
    ++waited;
    waitedAt = Time::timeAsDouble();
  }
  Routine EveryFrame() {
    for (;;) {
      co_await NextFrame();
      ++frames;
    }
  }
};

std::shared_ptr<AnimatorController> OneLoopingState() {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Spin";
  clip->length = 1.0f;
  clip->loop = true;
  auto c = std::make_shared<AnimatorController>();
  c->name = "Spinner";
  c->states = {{"Spin", clip, 1.0f, {}}};
  return c;
}

class PauseTest : public UITest {
 protected:
  // Only the addresses matter: the values are equal, but two separate members give two distinct
  // owners.
  const int owner = 0, otherOwner = 0;
  const void* a = &owner;
  const void* b = &otherOwner;
};

TEST_F(PauseTest, APausedSceneStandsStillAndPicksUpWhereItStopped) {
  GameObject* o = CreateGameObject("Ticker");
  auto* t = o->AddComponent<Ticker>();
  auto* animator = o->AddComponent<Animator>();
  animator->controller = OneLoopingState();
  Ref<GameObject> doomed = CreateGameObject("Doomed");
  Frame();  // started at t = 0
  // This call, WaitASecond and the delayed destroy are all due at game time 1, so each has half
  // its wait left when the pause comes at 0.5.
  t->Invoke("Once", 1.0f);
  t->InvokeRepeating("Every", 0.0f, 0.25f);
  t->StartCoroutine(t->WaitASecond());
  t->StartCoroutine(t->EveryFrame());
  Destroy(doomed.get(), 1.0f);
  RunUntil(0.5);

  const double gameAt = Time::timeAsDouble();
  struct {
    int updates, frames, every, onGUIs;
  } before{t->updates, t->frames, t->every, t->onGUIs};
  const float animAt = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  PauseScene(a);
  Frame(120);  // two seconds on the run clock
  EXPECT_TRUE(IsScenePaused());
  EXPECT_DOUBLE_EQ(Time::timeAsDouble(), gameAt);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  // The run clock stood at 0.5, and 120 frames at 60 a second add 2.0.
  EXPECT_NEAR(Time::unscaledTime(), 2.5, 1e-6);
  EXPECT_EQ(t->updates, before.updates) << "Update is skipped, not run with a zero delta";
  EXPECT_EQ(t->frames, before.frames) << "routines waiting for the next frame wait too";
  EXPECT_EQ(t->waited, 0);
  EXPECT_EQ(t->once, 0);
  EXPECT_EQ(t->every, before.every);
  EXPECT_TRUE(doomed) << "a delayed destroy waits on the game clock";
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, animAt);
  EXPECT_EQ(t->onGUIs, before.onGUIs + 120) << "the interface still draws";

  ResumeScene(a);
  Frame();
  EXPECT_GT(Time::timeAsDouble(), gameAt);
  // Exactly one more: the Updates skipped during the pause are dropped, not made up on resume.
  EXPECT_EQ(t->updates, before.updates + 1);
  EXPECT_EQ(t->frames, before.frames + 1);
  RunUntil(3.01);  // game time 1.0: what was due at 1 s falls now, not at once on resume
  EXPECT_EQ(t->once, 1);
  EXPECT_EQ(t->waited, 1);
  EXPECT_NEAR(t->onceAt, 1.0, 0.02);
  EXPECT_NEAR(t->waitedAt, 1.0, 0.02);
  EXPECT_EQ(t->every, 5);  // 0, 0.25, 0.5, 0.75, 1.0
  Frame();
  EXPECT_FALSE(doomed);
  // The one-second clip has gone round by now, so this holds only if normalizedTime counts on past
  // 1 instead of wrapping back to near 0.
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, animAt);
}

TEST_F(PauseTest, ABehaviourCreatedUnderAPauseStartsAfterIt) {
  PauseScene(a);
  auto* t = CreateGameObject("Late")->AddComponent<Ticker>();
  Frame(3);
  EXPECT_EQ(t->starts, 0);
  ResumeScene(a);
  Frame();
  EXPECT_EQ(t->starts, 1);
  // Start and the first Update share the first frame that runs after the pause.
  EXPECT_EQ(t->updates, 1);
}

TEST_F(PauseTest, OwnersHoldThePauseTogether) {
  struct Step {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and are handed both owners
    // instead.
    void (*act)(const void* a, const void* b);
    bool paused;
  };
  // Each step builds on the ones before, so their order counts. After a pauses twice and b once, a
  // single resume by a leaves only b: an owner either holds the pause or does not, with no count
  // kept.
  const Step steps[] = {
      {"a pauses", [](const void* a, const void*) { PauseScene(a); }, true},
      {"a pauses again", [](const void* a, const void*) { PauseScene(a); }, true},
      {"b pauses over a", [](const void*, const void* b) { PauseScene(b); }, true},
      {"a resumes, b still holds", [](const void* a, const void*) { ResumeScene(a); }, true},
      {"a resumes again: nothing", [](const void* a, const void*) { ResumeScene(a); }, true},
      {"b resumes: running", [](const void*, const void* b) { ResumeScene(b); }, false},
      {"a resumes holding nothing", [](const void* a, const void*) { ResumeScene(a); }, false},
      {"a pauses once more", [](const void* a, const void*) { PauseScene(a); }, true},
      {"one resume undoes a double pause", [](const void* a, const void*) { ResumeScene(a); }, false},
  };
  auto* t = CreateGameObject("Ticker")->AddComponent<Ticker>();
  Frame();
  for (const Step& s : steps) {
    s.act(a, b);
    const int updates = t->updates;
    Frame();
    EXPECT_EQ(IsScenePaused(), s.paused) << s.what;
    EXPECT_EQ(t->updates, updates + (s.paused ? 0 : 1)) << s.what;
  }
}

TEST_F(PauseTest, ASceneLoadClearsEveryPause) {
  SceneManager::Register("PauseTestNext", [](Scene&) {});
  PauseScene(a);
  PauseScene(b);
  SceneManager::LoadScene("PauseTestNext");
  // The load takes effect at the end of this frame, so a paused frame must still carry it out.
  // Neither owner ever resumes.
  Frame();
  EXPECT_FALSE(IsScenePaused());
}

TEST_F(PauseTest, TheInterfaceAndWorkerHandOversGoOnUnderAPause) {
  Button* resume = MakeButton("ResumeBtn", 100, 100);
  int presses = 0;
  resume->onClick.AddListener([&] {
    ++presses;
    // Input has to reach the button during the pause, or this resume could never happen.
    ResumeScene(a);
  });
  bool delivered = false;
  PauseScene(a);
  Frame();
  MainThread::Post([&] { delivered = true; });
  Frame();
  EXPECT_TRUE(delivered);
  Tap({150, 120});
  EXPECT_EQ(presses, 1);
  Frame();
  EXPECT_FALSE(IsScenePaused());
}

TEST_F(PauseTest, NoCollisionIsRaisedUnderAPauseAndAPendingOneWaitsForTheResume) {
  auto body = [](const std::string& name, glm::vec3 at) {
    GameObject* o = CreateGameObject(name);
    o->AddComponent<Rigidbody>();
    o->AddComponent<BoxCollider>()->size = {1, 1, 1};
    o->transform.localPosition = at;
    return o->AddComponent<Ticker>();
  };
  Ticker* hand = body("Hand", {0, 0, 0});
  Ticker* knife = body("Knife", {0, 3, 0});
  Frame(2);
  // The boxes have unit edges, so centres 0.5 apart overlap by half, while at 3 they were well
  // clear.
  knife->gameObject().transform.localPosition.y = 0.5f;
  Frame();  // detected at the end of this frame, due at the start of the next
  PauseScene(a);
  Frame(10);
  EXPECT_EQ(hand->hits, 0);
  ResumeScene(a);
  Frame();
  EXPECT_EQ(hand->hits, 1);
  EXPECT_EQ(knife->hits, 1);

  knife->gameObject().transform.localPosition.y = 3.0f;
  // Gives the contact time to end while the boxes are apart, so the next overlap counts as a new
  // one.
  Frame(2);
  PauseScene(a);
  knife->gameObject().transform.localPosition.y = 0.5f;  // moved while paused
  Frame(10);
  EXPECT_EQ(hand->hits, 1);
  ResumeScene(a);
  // Two frames are needed: the move made under the pause is detected at the end of the first and
  // raised at the start of the second.
  Frame(2);
  EXPECT_EQ(hand->hits, 2);
}

}  // namespace
}  // namespace qh::test
