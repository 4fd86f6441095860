// Normalised time, speed, poses and clip information.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "anim_fixture.h"

namespace qh::test {
namespace {

using AnimatorTimeTest = AnimTest;

// Normalised time counts passes and is not clamped: 120 frames are 2 s, or 2.0 passes of the 1 s
// clip, although the pose stopped changing at 1.0.
TEST_F(AnimatorTimeTest, NormalizedTimeGrowsPastOneForAFinishedOneShotState) {
  Animator* a = MakeAnimated();
  a->Play("Fade");
  Frame(120);  // 2 s of a 1 s non-looping clip
  auto info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(info.name, "Fade");
  EXPECT_NEAR(info.normalizedTime, 2.0f, 1e-3);
  EXPECT_FALSE(info.loop);
  // The pose holds at the clip's end.
  EXPECT_NEAR(a->gameObject().GetComponent<Tinted>()->color.a, 0.0f, 1e-5);
}

// Only the fraction of the normalised time picks the pose. Idle moves y from 0 to 1 in 1 s, so
// 1.25 and 2.25 passes both put y at 0.25.
TEST_F(AnimatorTimeTest, NormalizedTimeGrowsPastOneForALoopingStateWhileThePoseWraps) {
  Animator* a = MakeAnimated();
  Frame(75);  // 1.25 s of the 1 s looping idle
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f, 1e-3);
  EXPECT_NEAR(a->transform().localPosition.y, 0.25f, 1e-3);
  Frame(60);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.25f, 1e-3);
  EXPECT_NEAR(a->transform().localPosition.y, 0.25f, 1e-3);
}

TEST_F(AnimatorTimeTest, AnimatorSpeedAndStateSpeedMultiply) {
  auto c = MakeHandController();
  c->states[0].speed = 2.0f;  // Idle at double speed
  Animator* a = MakeAnimated();
  // Swapped in before any frame has run, so the whole half second is played at the new speeds.
  a->controller = c;
  a->speed = 0.5f;
  Frame(30);  // 0.5 s * 2 * 0.5
  auto info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-3);
  // The info reports the state's own speed, and a length of 1 s / 2 = 0.5 s; the animator's factor
  // of 0.5 enters neither value.
  EXPECT_FLOAT_EQ(info.speed, 2.0f);
  EXPECT_FLOAT_EQ(info.length, 0.5f);  // one pass at the state's speed
  // A speed of zero holds the state where it is, without resetting it.
  a->speed = 0.0f;
  Frame(10);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3);
}

// Grab turns the finger from 0 to 90 degrees in 0.5 s, so 15 frames give 45. Fade takes alpha from
// 1 to 0 in 1 s, so 30 frames give 0.5, while green keeps the value Tinted starts with.
TEST_F(AnimatorTimeTest, ChildTracksRotateInEulerDegreesAndColourDrivesAnimatedColor) {
  Animator* a = MakeAnimated();
  GameObject* finger = a->gameObject().FindChild("Finger");
  a->Play("Grab");
  Frame(15);  // half of the grab: 45 degrees
  EXPECT_NEAR(finger->transform.localEulerAngles().z, 45.0f, 0.1f);
  a->Play("Fade");
  Frame(30);
  Tinted* t = a->gameObject().GetComponent<Tinted>();
  EXPECT_NEAR(t->color.a, 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(t->color.g, 0.5f);  // unkeyed channels untouched
}

// Cut keys only the root's x scale. The finger, at 45 degrees after half of Grab, must go back to
// its rest angle of 0 in the very step that enters Cut, or a pose cut short would stay behind.
TEST_F(AnimatorTimeTest, EnteringAStateThatDoesNotKeyAChannelRestoresItsRestValue) {
  Animator* a = MakeAnimated();
  GameObject* finger = a->gameObject().FindChild("Finger");
  a->Play("Grab");
  Frame(15);
  ASSERT_GT(finger->transform.localEulerAngles().z, 10.0f);
  a->Play("Cut");
  Frame();
  EXPECT_NEAR(finger->transform.localEulerAngles().z, 0.0f, 1e-3);
}

// The name is the clip's, not the state's, and it can be read before the first step. An index past
// the only layer gives an empty list.
TEST_F(AnimatorTimeTest, ClipInfoNamesTheCurrentClip) {
  Animator* a = MakeAnimated();
  auto clips = a->GetCurrentAnimatorClipInfo(0);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clipName, "IdleClip");
  EXPECT_FLOAT_EQ(clips[0].clipLength, 1.0f);
  EXPECT_FLOAT_EQ(clips[0].weight, 1.0f);
  EXPECT_TRUE(a->GetCurrentAnimatorClipInfo(1).empty());
}

TEST_F(AnimatorTimeTest, DumpShowsStateAndNormalizedTime) {
  Animator* a = MakeAnimated();
  Frame(30);
  nlohmann::json j;
  a->Dump(j);
  EXPECT_EQ(j["state"], "Idle");
  EXPECT_NEAR(j["normalizedTime"].get<float>(), 0.5f, 1e-3);
}

}  // namespace
}  // namespace qh::test
