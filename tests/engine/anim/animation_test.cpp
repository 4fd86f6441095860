// The simple clip player (one-shot clips such as "MoneyFlicker").
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/anim/animation.h"

namespace qh::test {
namespace {

using AnimationTest = AnimTest;

// The clip needs 30 frames of 1/60 s: alpha falls from 1 to 0 by frame 15, rises to 1 again by
// frame 30, and the player stops in the frame that reaches 0.5 s.
TEST_F(AnimationTest, PlayStartsAtOnceAndAOneShotStopsAtItsEnd) {
  GameObject* o = CreateGameObject("Money");
  auto* tint = o->AddComponent<Tinted>();
  auto* anim = o->AddComponent<Animation>();
  auto flicker = MakeClip("MoneyFlicker", 0.5f, false);
  flicker->Key("", AnimChannel::ColorA, 0.0f, 1.0f).Key("", AnimChannel::ColorA, 0.25f, 0.0f).Key("", AnimChannel::ColorA, 0.5f, 1.0f);
  anim->clips.push_back(flicker);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_TRUE(anim->Play("MoneyFlicker"));
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_TRUE(anim->IsPlaying("MoneyFlicker"));
  Frame(15);
  EXPECT_NEAR(tint->color.a, 0.0f, 1e-4);
  // 29 frames in total, about 0.483 s, so the clip is still short of its end by one frame.
  Frame(14);
  EXPECT_TRUE(anim->isPlaying());
  Frame(1);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_NEAR(tint->color.a, 1.0f, 1e-4);  // the last pose was written
}

TEST_F(AnimationTest, AMissingClipIsLoggedAndNothingPlays) {
  GameObject* o = CreateGameObject("Money");
  auto* anim = o->AddComponent<Animation>();
  EXPECT_FALSE(anim->Play("Nope"));
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_TRUE(LoggedContaining("no clip 'Nope'"));
}

TEST_F(AnimationTest, PlayAutomaticallyPlaysTheDefaultClipWhenEnabledAndLoopsKeepPlaying) {
  GameObject* o = CreateGameObject("Glow");
  // Inactive while the component is set up, so that the clip and the flag are in place when
  // activation starts the player.
  o->SetActive(false);
  auto* anim = o->AddComponent<Animation>();
  anim->clip = MakeClip("Pulse", 0.2f, true);
  anim->clip = [] {
    auto c = MakeClip("Pulse", 0.2f, true);
    c->Key("", AnimChannel::ScaleY, 0.0f, 1.0f).Key("", AnimChannel::ScaleY, 0.2f, 3.0f);
    return c;
  }();
  anim->playAutomatically = true;
  o->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("Pulse"));
  // One second is five passes of the 0.2 s clip; a one-shot would have stopped after the first.
  Frame(60);
  EXPECT_TRUE(anim->isPlaying());
  o->SetActive(false);
  EXPECT_FALSE(anim->isPlaying());
}

}  // namespace
}  // namespace qh::test
