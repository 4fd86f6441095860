// Animator::Play: when a request takes effect, what restarts and what does not.
#include <gtest/gtest.h>

#include "anim_fixture.h"

namespace qh::test {
namespace {

// Plays a state in Update and records what a query right after sees.
class Player : public Behaviour {
  QH_TYPE(Player)
 public:
  // Must be set before the next frame: Update uses it without a null check.
  Animator* animator = nullptr;
  std::vector<std::string> requests;  // played in order, this frame only
  // State names around the requests of the latest Update; each Update overwrites both.
  std::string seenBefore, seenAfter;
  void Update() override {
    seenBefore = animator->GetCurrentAnimatorStateInfo(0).name;
    for (auto& r : requests) animator->Play(r);
    requests.clear();
    seenAfter = animator->GetCurrentAnimatorStateInfo(0).name;
  }
};

using AnimatorPlayTest = AnimTest;

// No frame runs after the object is made, so the query itself has to work before the first
// animator step.
TEST_F(AnimatorPlayTest, StartsInTheDefaultStateAtTimeZero) {
  Animator* a = MakeAnimated();
  auto info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(info.name, "Idle");
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
  EXPECT_FLOAT_EQ(info.length, 1.0f);
  EXPECT_TRUE(info.loop);
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_FALSE(info.IsName("Grab"));
}

// Play only records a request. The frame runs Update first and the animator step after it, so a
// query in the same Update still gives Idle, while one made after the frame gives Grab.
TEST_F(AnimatorPlayTest, PlayTakesEffectAtTheNextAnimatorStepNotInTheSameUpdate) {
  Animator* a = MakeAnimated();
  auto* p = a->gameObject().AddComponent<Player>();
  p->animator = a;
  Frame();
  p->requests = {"Grab"};
  Frame();
  EXPECT_EQ(p->seenAfter, "Idle");  // same Update: the old state
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Grab");  // after the frame's animator step
  // seenBefore was taken ahead of the request, so it takes one more Update to see Grab there.
  Frame();
  EXPECT_EQ(p->seenBefore, "Grab");
}

// Idle is ten frames in when Grab is requested. The step drops that time, enters Grab at 0 and
// then advances it by the frame's 1/60 s, giving about 0.033 of the 0.5 s clip.
TEST_F(AnimatorPlayTest, ARequestAdvancesFromZeroInTheStepThatAppliesIt) {
  Animator* a = MakeAnimated();
  Frame(10);
  a->Play("Grab");
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
  Frame();
  // One 1/60 s step into a 0.5 s clip.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, (1.0f / 60.0f) / 0.5f, 1e-4);
}

TEST_F(AnimatorPlayTest, PlayingTheCurrentStateDoesNotRestartIt) {
  Animator* a = MakeAnimated();
  a->Play("Grab");
  Frame(15);  // 0.25 s: half of the grab
  const float before = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  ASSERT_NEAR(before, 0.5f, 1e-3);
  // Without a time argument, a request for the current state leaves its clock alone: one more
  // frame takes it from 0.5 to about 0.533, where a restart would give 0.033.
  a->Play("Grab");
  Frame();
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before + (1.0f / 60.0f) / 0.5f, 1e-4);
}

// Passing a time, even 0, is what forces a restart: Grab drops from 0.5 to about 0.033. The time
// is a fraction of the state, and the step still adds its own frame on top, so Idle asked for at
// 0.75 ends at about 0.767. Layer -1 is accepted here as well as layer 0.
TEST_F(AnimatorPlayTest, AnExplicitNormalizedTimeRestartsTheCurrentState) {
  Animator* a = MakeAnimated();
  a->Play("Grab");
  Frame(15);
  a->Play("Grab", 0, 0.0f);
  Frame();
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, (1.0f / 60.0f) / 0.5f, 1e-4);
  a->Play("Idle", -1, 0.75f);
  Frame();
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f + 1.0f / 60.0f, 1e-4);
}

// Requests do not queue up: each valid one replaces the one before it, and the step sees just the
// last.
TEST_F(AnimatorPlayTest, TheLastRequestOfAFrameWins) {
  Animator* a = MakeAnimated();
  auto* p = a->gameObject().AddComponent<Player>();
  p->animator = a;
  Frame();
  p->requests = {"Grab", "Cut", "Fade"};
  Frame();
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Fade");
  // A request for the current state after another one still cancels the other.
  p->requests = {"Cut", "Fade"};
  // Fade is one step in here, at 1/60. Carrying on gives 2/60 after the next frame, while a
  // restart would give 1/60 again and fail the strict comparison below.
  const float before = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  Frame();
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Fade");
  EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before);  // not restarted
}

TEST_F(AnimatorPlayTest, AnUnknownStateIsLoggedAndIgnored) {
  Animator* a = MakeAnimated();
  a->Play("Grab");
  // The unknown name must not clear the pending request for Grab, which the next step still
  // applies.
  a->Play("NoSuchState");
  Frame();
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Grab");
  EXPECT_TRUE(LoggedContaining("no state 'NoSuchState'"));
}

// Disabling freezes the state and enabling resets it, so the old state can still be read while the
// animator is off. The reset happens inside SetEnabled(true), with no frame needed.
TEST_F(AnimatorPlayTest, SwitchingOffAndOnReturnsToTheDefaultStateBeforeAPendingPlay) {
  Animator* a = MakeAnimated();
  a->Play("Grab");
  Frame(10);
  a->SetBool("Hit", true);
  a->SetEnabled(false);
  Frame(3);  // a disabled animator does not advance
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Grab");
  a->SetEnabled(true);
  auto info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(info.name, "Idle");
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
  EXPECT_FALSE(a->GetBool("Hit"));  // parameters back to their defaults too

  // A request made before the switch still applies, after the reset.
  a->Play("Cut");
  // The reset leaves the pending request alone: Idle shows right after the switch, and the next
  // step then enters Cut.
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
  Frame();
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Cut");
}

TEST_F(AnimatorPlayTest, DeactivatingAndReactivatingTheObjectAlsoResets) {
  Animator* a = MakeAnimated();
  a->Play("Fade");
  Frame(5);
  // No frame runs between the two calls, so the reset has to come from the switch itself and not
  // from an animator step.
  a->gameObject().SetActive(false);
  a->gameObject().SetActive(true);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

// Built by hand because MakeAnimated assigns a controller at once. Without one the state name is
// empty and a frame must still run; once one is assigned, the next query already gives its default
// state.
TEST_F(AnimatorPlayTest, AControllerAssignedAfterTheComponentStartsInItsDefaultState) {
  GameObject* o = CreateGameObject("Late");
  Animator* a = o->AddComponent<Animator>();
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "");
  Frame();
  auto c = MakeHandController();
  c->defaultState = "Fade";
  o->AddComponent<Tinted>();
  a->controller = c;
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Fade");
  Frame();
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f / 60.0f, 1e-4);
}

}  // namespace
}  // namespace qh::test
