// Transitions on exit time and on bool parameters, and animation events.
#include <gtest/gtest.h>

#include "anim_fixture.h"

namespace qh::test {
namespace {

using AnimatorTransitionTest = AnimTest;

// 29 frames reach about 0.967 of Grab and the 30th reaches 1.0, the exit time. Idle then reads 0
// at the end of that step; a state entered by Play would already be one frame in.
TEST_F(AnimatorTransitionTest, ExitTimeTakesAFinishedGrabBackToIdle) {
  Animator* a = MakeAnimated();
  a->Play("Grab");
  Frame(29);  // 29/60 s of 0.5 s: not yet
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Grab");
  Frame(1);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f, 1e-5);
}

TEST_F(AnimatorTransitionTest, ABoolParameterTriggersItsTransitionAtTheNextStep) {
  Animator* a = MakeAnimated();
  Frame(3);
  // Setting the parameter does not change the state by itself; conditions are tested in the
  // animator step.
  a->SetBool("Hit", true);
  EXPECT_TRUE(a->GetBool("Hit"));
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
  Frame();
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Cut");
}

TEST_F(AnimatorTransitionTest, AFalseBoolKeepsTheState) {
  Animator* a = MakeAnimated();
  a->SetBool("Hit", false);
  // Longer than a full pass of Idle, so finishing a loop does not trigger the transition either.
  Frame(100);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
}

TEST_F(AnimatorTransitionTest, ExitTimeAndConditionMustBothHold) {
  auto c = MakeHandController();
  // Replaces the whole list of Grab, so its usual return to Idle is gone and this is the one way
  // out.
  c->states[1].transitions = {{"Cut", 0.5f, {{"Hit", true}}}};
  Animator* a = MakeAnimated();
  a->controller = c;
  a->Play("Grab");
  // Idle also leaves for Cut while this is true, yet the pending Play decides the first step and
  // Grab is entered.
  a->SetBool("Hit", true);
  Frame(10);  // 1/3 of the grab: condition holds, exit time not reached
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Grab");
  // 15 frames in all are 0.25 s, or 0.5 of Grab, so the exit time is now reached as well.
  Frame(5);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Cut");
}

// A state entered from a named state plays its entry clip: same name, its own motion and
// length; entered from anywhere else it plays its own clip.
TEST_F(AnimatorTransitionTest, AnEntryClipPlaysOnlyWhenComingFromItsState) {
  auto c = MakeHandController();
  auto fromCut = MakeClip("GrabFromCut", 1.0f, false);
  // Both keys hold 45 degrees, so the finger's angle tells which clip is playing whatever the
  // exact time.
  fromCut->Key("Finger", AnimChannel::RotationZ, 0.0f, 45.0f).Key("Finger", AnimChannel::RotationZ, 1.0f, 45.0f);
  // In order: the state entered, the state it is entered from, and the clip to play in that case.
  c->entryClips = {{"Grab", "Cut", fromCut}};
  struct Case {
    const char* before;
    float finger;   // degrees a quarter into the grab
    float length;   // seconds of the state
    const char* clip;
  };
  const Case cases[] = {{"Idle", 22.5f, 0.5f, "GrabClip"}, {"Cut", 45.0f, 1.0f, "GrabFromCut"}, {"Fade", 22.5f, 0.5f, "GrabClip"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    Animator* a = MakeAnimated();
    a->controller = c;
    a->Play(k.before);
    // Lets the first state be entered, so that it is the one Grab comes from; two requests in the
    // same frame would leave just the last.
    Frame();
    a->Play("Grab");
    Frame();  // entered at this step
    const float quarter = k.length / 4.0f;
    // Rounds to whole frames, less the one that entered the state. For 0.5 s a quarter is 7.5
    // frames, rounded to 8, so 7 more run; the time is then 0.267 and the finger at 24 degrees,
    // which is why the checks below have some slack.
    Frame(static_cast<int>(quarter * 60.0f + 0.5f) - 1);
    const auto info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.name, "Grab");
    EXPECT_NEAR(info.length, k.length, 1e-5f);
    EXPECT_NEAR(info.normalizedTime, 0.25f, 0.02f);
    EXPECT_EQ(a->GetCurrentAnimatorClipInfo(0).at(0).clipName, k.clip);
    const float z = a->gameObject().FindChild("Finger")->transform.localEulerAngles().z;
    EXPECT_NEAR(z, k.finger, 3.0f);  // within a frame
    a->gameObject().SetActive(false);
  }
}

TEST_F(AnimatorTransitionTest, UnknownParametersAreLoggedOnceAndReadFalse) {
  Animator* a = MakeAnimated();
  a->SetBool("Nope", true);
  EXPECT_FALSE(a->GetBool("Nope"));
  // The write and the read both use the unknown name but may log it just once between them.
  int count = 0;
  for (auto& l : log_) count += l.find("'Nope' does not exist") != std::string::npos;
  EXPECT_EQ(count, 1);
}

// Records the frame number of each call, so a test can check both how often the event fired and
// when.
class EventCatcher : public Behaviour {
  QH_TYPE(EventCatcher)
  QH_METHODS(EventCatcher, QH_METHOD(OnGrabbed))
 public:
  std::vector<int> frames;
  void OnGrabbed() { frames.push_back(Time::frameCount()); }
};

TEST_F(AnimatorTransitionTest, AnAnimationEventCallsTheNamedMethodOnceWhenItsTimeIsPassed) {
  auto c = MakeHandController();
  // Works on a copy of the clip that keeps its keys and gets events of its own; the state is then
  // pointed at the copy.
  auto grab = std::make_shared<AnimationClip>(*c->states[1].clip);
  grab->events = {{0.25f, "OnGrabbed"}, {0.3f, "Missing"}};
  c->states[1].clip = grab;
  Animator* a = MakeAnimated();
  a->controller = c;
  auto* catcher = a->gameObject().AddComponent<EventCatcher>();
  a->Play("Grab");
  const int start = Time::frameCount();
  Frame(14);
  EXPECT_TRUE(catcher->frames.empty());
  // 44 frames in all, well past Grab's end at frame 30, so a second call would show up here. The
  // event at 0.3 s names a method the object lacks and is only logged.
  Frame(30);
  ASSERT_EQ(catcher->frames.size(), 1u);
  EXPECT_EQ(catcher->frames[0], start + 15);  // 15/60 s = 0.25 s
  EXPECT_TRUE(LoggedContaining("AnimationEvent 'Missing'"));
}

// An event at time 0 must fire on the first step, although the clock starts there, and again each
// time the loop wraps. The next call would come at 3 s, after the run has ended.
TEST_F(AnimatorTransitionTest, ALoopingClipFiresItsEventEveryLoop) {
  auto c = MakeHandController();
  auto idle = std::make_shared<AnimationClip>(*c->states[0].clip);
  idle->events = {{0.0f, "OnGrabbed"}};
  c->states[0].clip = idle;
  Animator* a = MakeAnimated();
  a->controller = c;
  auto* catcher = a->gameObject().AddComponent<EventCatcher>();
  Frame(150);  // 2.5 s: at 0, 1 and 2
  EXPECT_EQ(catcher->frames.size(), 3u);
}

}  // namespace
}  // namespace qh::test
