// Timed routines and calls by name: when they resume, and every way they end.
#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/invoke.h"
#include "engine/core/scene.h"
#include "engine_fixture.h"

namespace qh {
namespace {

// Each entry is a name and the frame it happened in, as in "a.1@33", so comparing the trace checks
// order and timing at once. It outlives a single test and is cleared in SetUp.
std::vector<std::string> trace;
void Mark(const std::string& what) { trace.push_back(what + "@" + std::to_string(Time::frameCount())); }

// Methods listed in QH_METHODS can be called by name through Invoke. The type's name also appears
// in the logged messages that the tests look for.
class Host : public Behaviour {
  QH_TYPE(Host)
  QH_METHODS(Host, QH_METHOD(Ping), QH_METHOD(Tick), QH_METHOD(Boom))
 public:
  // The test sets this after StartCoroutine returns, when the routine has already run to its first
  // wait. A routine may therefore read it only after that wait.
  RoutineHandle self;
  void Ping() { Mark("ping"); }
  void Tick() { Mark("tick"); }
  void Boom() { throw std::runtime_error("boom"); }

  // The label is taken by value because the coroutine keeps its own copy across waits. A reference
  // to the caller's temporary would dangle after the first one.
  Routine Steps(std::string label) {
    Mark(label + ".0");
    co_await Wait(0.5f);
    Mark(label + ".1");
    co_await NextFrame();
    Mark(label + ".2");
  }
  Routine StopsItself() {
    Mark("self.0");
    co_await NextFrame();
    StopCoroutine(self);
    Mark("self.after-stop");  // a routine that stops itself still runs to its next wait
    co_await NextFrame();
    Mark("self.never");
  }
  Routine StopsEverything() {
    // Waiting first lets routines that are started after this one get going before it stops them
    // all.
    co_await NextFrame();
    StopAllCoroutines();
    co_await NextFrame();
    Mark("all.never");
  }
  Routine Child() {
    Mark("child.0");
    co_await Wait(0.25f);
    Mark("child.1");
  }
  Routine Parent() {
    Mark("parent.0");
    co_await Child();
    Mark("parent.1");
  }
  Routine Throws() {
    // Because of this wait the exception comes out of a later resume and not out of
    // StartCoroutine.
    co_await NextFrame();
    throw std::runtime_error("kaput");
  }
};

class RoutineTest : public test::EngineTest {
 protected:
  RoutineTest() : EngineTest(0.015625) {}  // 1/64 s: exact in binary
  void SetUp() override {
    EngineTest::SetUp();
    trace.clear();
    host = CreateGameObject("host")->AddComponent<Host>();
    Frame();  // frame 1 at t = 0
  }
  bool Has(const std::string& e) { return std::find(trace.begin(), trace.end(), e) != trace.end(); }
  Host* host = nullptr;
};

TEST_F(RoutineTest, StartRunsToTheFirstWaitAtOnceThenResumesInGameTime) {
  host->StartCoroutine(host->Steps("a"));
  // The first part runs inside StartCoroutine itself, so it is still marked with frame 1.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.0@1"}));
  // 0.5 s after t = 0 is frame 33 (t = 32/64).
  RunUntil(0.5);
  // SetUp's frame is frame 1 at t = 0, so frame n stands at (n - 1) / 64 s.
  EXPECT_EQ(Time::frameCount(), 33);
  EXPECT_TRUE(Has("a.1@33"));
  Frame();
  EXPECT_TRUE(Has("a.2@34"));
}

TEST_F(RoutineTest, EachWayOfStoppingEndsTheRoutineWhereItWaits) {
  RoutineHandle byHandle = host->StartCoroutine(host->Steps("h"));
  host->StartCoroutine("Named", host->Steps("n"));
  host->StopCoroutine(byHandle);
  host->StopCoroutine("Named");
  EXPECT_FALSE(Routines::IsRunning(byHandle));
  host->StopCoroutine(byHandle);  // a stale handle does nothing

  host->StartCoroutine(host->Steps("x"));
  host->StartCoroutine(host->Steps("y"));
  host->StopAllCoroutines();
  RunUntil(1.0);
  // Only the parts before the first wait were run. By 1 s a routine still alive would have marked
  // its second step at 0.5 s.
  EXPECT_EQ(trace, (std::vector<std::string>{"h.0@1", "n.0@1", "x.0@1", "y.0@1"}));
}

TEST_F(RoutineTest, ARoutineMayStopItselfOrEveryRoutineOfItsBehaviour) {
  host->self = host->StartCoroutine(host->StopsItself());
  host->StartCoroutine(host->StopsEverything());
  host->StartCoroutine(host->Steps("other"));
  // This ends at frame 41, past frame 33 where the third routine would have gone on.
  Frame(40);
  EXPECT_TRUE(Has("self.after-stop@2"));
  EXPECT_FALSE(Has("self.never@3"));
  EXPECT_FALSE(Has("all.never@3"));
  EXPECT_FALSE(Has("other.1@33")) << "stop-all from inside a routine stops its siblings";
  EXPECT_EQ(Routines::ActiveCount(), 0);
}

TEST_F(RoutineTest, DeactivatingAnAncestorOrDestroyingEndsRoutines) {
  GameObject* parent = CreateGameObject("parent");
  auto* inner = CreateGameObject("inner", &parent->transform)->AddComponent<Host>();
  inner->StartCoroutine(inner->Steps("inner"));
  host->StartCoroutine(host->Steps("doomed"));
  // The host sits on the child, so its routine has to end although its own object was not switched
  // off directly.
  parent->SetActive(false);
  Destroy(&host->gameObject());
  RunUntil(1.0);
  parent->SetActive(true);  // reactivating does not revive them
  // Forty frames are more than the 32 that the half-second wait takes, so a revived routine would
  // show in the trace.
  Frame(40);
  EXPECT_EQ(trace, (std::vector<std::string>{"inner.0@1", "doomed.0@1"}));
  EXPECT_EQ(Routines::ActiveCount(), 0);
}

TEST_F(RoutineTest, AwaitedChildRunsInlineAndResumesItsParent) {
  host->StartCoroutine(host->Parent());
  // The child runs to its own first wait within the parent's start, with no frame in between.
  EXPECT_EQ(trace, (std::vector<std::string>{"parent.0@1", "child.0@1"}));
  RunUntil(0.25);
  EXPECT_TRUE(Has("child.1@17"));
  // The parent goes on in the frame in which its child ends: 0.25 s is 16 steps, so frame 17 for
  // both.
  EXPECT_TRUE(Has("parent.1@17"));
}

TEST_F(RoutineTest, ExceptionInARoutineIsLoggedAndEndsOnlyIt) {
  // The name given here is the one that appears in the logged message.
  host->StartCoroutine("Throws", host->Throws());
  host->StartCoroutine(host->Steps("fine"));
  RunUntil(0.6);
  EXPECT_TRUE(LoggedContaining("Exception in routine Throws of Host: kaput"));
  EXPECT_TRUE(Has("fine.1@33"));
}

TEST_F(RoutineTest, CannotStartOnAnInactiveObject) {
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->StartCoroutine(host->Steps("z")));
  // Calling Steps only creates the routine. Its body has not begun, since even the first mark is
  // absent.
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(LoggedContaining("inactive"));
}

TEST_F(RoutineTest, LongChainsOfWaitingRoutinesDoNotGrowTheStack) {
  // Thousands of routines finishing in the same frame are resumed one after another.
  for (int i = 0; i < 5000; ++i) host->StartCoroutine(host->Child());
  // This drops the 5000 marks made at the start, so only the resumed halves are counted.
  trace.clear();
  RunUntil(0.25);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "child.1@17"), 5000);
}

TEST_F(RoutineTest, DelayedCallFallsOnTheFirstFrameAtOrPastItsTime) {
  host->Invoke("Ping", 0.4f);
  // 0.4 s as a float is a hair above 0.4; at 1/64 s steps the call lands on t = 26/64.
  RunUntil(0.5);
  // 0.4 s is 25.6 steps, so the call waits for step 26, which is frame 27.
  EXPECT_EQ(trace, (std::vector<std::string>{"ping@27"}));
}

TEST_F(RoutineTest, RepeatingCallsDoNotDrift) {
  host->InvokeRepeating("Tick", 0.25f, 0.5f);
  RunUntil(2.3);
  // start + delay + k * rate: 0.25, 0.75, 1.25, 1.75, 2.25 -> frames 17, 49, 81, 113, 145.
  EXPECT_EQ(trace, (std::vector<std::string>{"tick@17", "tick@49", "tick@81", "tick@113", "tick@145"}));
  host->CancelInvoke("Tick");
  EXPECT_FALSE(host->IsInvoking("Tick"));
  // The next call would have been due at 2.75 s, so running to 3 s shows that it was cancelled.
  RunUntil(3.0);
  EXPECT_EQ(trace.size(), 5u);
}

TEST_F(RoutineTest, CallsEndWithTheirObjectAndUnknownNamesAreLogged) {
  host->InvokeRepeating("Tick", 0.0f, 0.1f);
  host->Invoke("Missing", 0.0f);
  host->Invoke("Boom", 0.0f);
  // All three calls are due in this one frame. The unknown name and the exception are logged, and
  // the frame still completes.
  Frame();
  EXPECT_TRUE(LoggedContaining("Host has no method named Missing"));
  EXPECT_TRUE(LoggedContaining("Host.Boom on 'host': boom"));
  Destroy(&host->gameObject());
  Frame();
  // The count is taken after the frame that follows Destroy. At one call every 0.1 s, a surviving
  // repeat would add several more by 1 s.
  const size_t ticks = trace.size();
  RunUntil(1.0);
  EXPECT_EQ(trace.size(), ticks);
}

// The frame's stages, seen from one behaviour: Start, Update, routines, calls, end of frame.
class Stages : public Behaviour {
  QH_TYPE(Stages)
  QH_METHODS(Stages, QH_METHOD(Called))
 public:
  void Start() override {
    Mark("start");
    // The loop runs at once to its first wait and marks nothing, so "routine" first appears in
    // frame 3.
    StartCoroutine(Loop());
    // With no delay the first call falls in the same frame as Start, and a rate of 1/64 s gives
    // exactly one call per frame.
    InvokeRepeating("Called", 0.0f, 0.015625f);
  }
  void Update() override { Mark("update"); }
  void Called() { Mark("invoke"); }
  Routine Loop() {
    // The loop has no end of its own: it lasts until its routine is stopped or its object goes.
    while (true) {
      co_await NextFrame();
      Mark("routine");
    }
  }
};

TEST_F(RoutineTest, FrameOrderIsStartUpdateRoutinesCallsThenEndOfFrame) {
  CreateGameObject("stages")->AddComponent<Stages>();
  FrameLoop::SetEndOfFrameHook([] { Mark("end"); });
  Frame(2);
  // The hook is shared by all frames, so it is removed before later tests run theirs.
  FrameLoop::SetEndOfFrameHook(nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"start@2", "update@2", "invoke@2", "end@2", "update@3", "routine@3",
                                             "invoke@3", "end@3"}));
}

}  // namespace
}  // namespace qh
