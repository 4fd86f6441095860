// The music of each screen, heard at the mixer's output of a real scene: its own loop,
// round and round without a seam, under the effects, once only after a reload, silenced
// by its switch alone, murmuring under the pause panel and silent under a full-screen ad.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "actors/hand_controller.h"
#include "content/music_clips.h"
#include "engine/ads/ad_objects.h"
#include "engine/audio/audio_source.h"
#include "engine/core/pause.h"
#include "game/music_loop.h"
#include "mixer_tap.h"
#include "play_fixture.h"
#include "profile/prefs_keys.h"

namespace qh::test {
namespace {

class MusicTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    std::string error;
    ASSERT_TRUE(tap_.Open(&error)) << error;
    // What the window platform does once a frame.
    FrameLoop::SetEndOfFrameHook([] {
      AudioSource::SyncAll();
      Mixer::Update();
    });
  }
  void TearDown() override {
    FrameLoop::SetEndOfFrameHook(nullptr);
    PlayTest::TearDown();
    tap_.Close();
  }
  MusicLoop* Music() {
    GameObject* go = Find("Music");
    return go ? go->GetComponent<MusicLoop>() : nullptr;
  }
  // Frames until the music has faded to where it is going.
  void Settle() {
    for (int i = 0; i < 40; ++i) Frame();
  }
  // The loop now playing, and whether the output is that loop at `level` of full volume.
  ::testing::AssertionResult Hears(float level, double seconds) {
    MusicLoop* m = Music();
    if (!m) return ::testing::AssertionFailure() << "no music object";
    auto* source = m->gameObject().GetComponent<AudioSource>();
    if (!source->clip) return ::testing::AssertionFailure() << "no loop yet";
    const auto out = tap_.Record(seconds);
    size_t at = 0;
    if (MixerTap::PlaysLoop(out, source->clip->data(), MixerTap::MixVolume(level), &at))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << source->clip->name() << " at " << level << " breaks at sample " << at
                                         << " (output RMS " << MixerTap::Rms(out) << ")";
  }
  int PeakFor(double seconds) { return MixerTap::Peak(tap_.Record(seconds)); }
  // Presses a control, then lets its click ring out (the mixer's clock is not the frames').
  void Press(const char* name) {
    std::string error;
    ASSERT_TRUE(PressWhenShown(name, &error)) << error;
    Frame();
    tap_.Record(0.1);
  }
  MixerTap tap_;
};

TEST_F(MusicTest, EachScreenPlaysItsOwnLoopRoundAndRoundWithoutASeam) {
  struct Case {
    const char* scene;
    const char* tune;
  };
  for (const Case& c : {Case{"01_Start", "MenuLoop"}, Case{"02_AdultMode", "AdultLoop"}, Case{"03_ChildMode", "ChildLoop"}}) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(SceneManager::LoadSceneNow(c.scene));
    Settle();
    ASSERT_NE(Music(), nullptr);
    auto clip = Music()->gameObject().GetComponent<AudioSource>()->clip;
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), c.tune);
    // More than one whole loop, so the output runs through its seam.
    EXPECT_TRUE(Hears(Music()->volume, clip->length() + 0.5));
  }
}

TEST_F(MusicTest, MusicIsQuieterThanTheGrabItPlaysUnder) {
  LoadPlay();
  Settle();
  auto* music = Music()->gameObject().GetComponent<AudioSource>();
  const double musicRms = MixerTap::Rms(tap_.Record(music->clip->length()));
  PlayerPrefs::SetInt(PrefsKeys::MusicOn, 0);
  Frame();
  ASSERT_TRUE(HandController::_insdence);
  auto* hand = HandController::_insdence->gameObject().GetComponent<AudioSource>();
  ASSERT_TRUE(hand && hand->clip);
  hand->Play();
  const double grabRms = MixerTap::Rms(tap_.Record(hand->clip->length()));
  EXPECT_GT(musicRms, 500.0) << "music plays";
  EXPECT_LT(musicRms, 0.5 * grabRms) << "6 dB or more under a grab";
}

// The loop is never restarted nor faded in the scene: each frame its clock has moved on
// by the frame's step, round the loop, and its level is full.
TEST_F(MusicTest, ItPlaysOnThroughALevelChangeAGameOverAndARestart) {
  GameManager& g = LoadPlay(3);
  Settle();
  auto* source = Music()->gameObject().GetComponent<AudioSource>();
  const float full = Music()->volume, length = source->clip->length();
  float last = source->time();
  auto playsOn = [&](const char* what, int frames) {
    for (int i = 0; i < frames; ++i) {
      const double before = Time::timeAsDouble();
      Frame();
      const float expect = std::fmod(last + static_cast<float>(Time::timeAsDouble() - before), length);
      ASSERT_NEAR(std::fmod(source->time() - expect + 1.5f * length, length) - 0.5f * length, 0.0f, 1e-3f) << what;
      ASSERT_EQ(Music()->level(), full) << what;
      last = source->time();
    }
  };
  g.CheatingMode();  // the level's target reached
  playsOn("level change", 200);
  EXPECT_EQ(g.currentLevel, 4);
  CutHand();
  playsOn("game over", 200);
  EXPECT_FALSE(g.gameState);
  g.ReStart();
  playsOn("restart", 30);
  EXPECT_TRUE(Hears(full, 0.3));
}

TEST_F(MusicTest, AReloadedSceneHasItsLoopOnceAndAReturnFindsItComposed) {
  LoadPlay();
  Settle();
  std::set<std::string> seen = {"02_AdultMode"};
  for (const char* scene : {"02_AdultMode", "01_Start", "02_AdultMode", "01_Start"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(SceneManager::LoadSceneNow(scene));
    if (!seen.insert(scene).second) {
      EXPECT_TRUE(Music()->gameObject().GetComponent<AudioSource>()->clip) << "composed once, there at once";
    }
    Settle();
    EXPECT_TRUE(Hears(Music()->volume, 0.5)) << "one loop, not two";
  }
}

TEST_F(MusicTest, TheMusicSwitchAloneSilencesItAtOnceAndBringsItBack) {
  LoadPlay();
  Settle();
  const float full = Music()->volume;
  struct Step {
    const char* button;  // pressed on the pause panel
    bool heard;
  };
  Press("PauseBtn");
  Settle();
  const float murmur = full * Music()->pausedShare;
  EXPECT_TRUE(Hears(murmur, 0.3)) << "under the pause panel";
  for (const Step& s : {Step{"MusicBtn", false}, Step{"SoundBtn", false}, Step{"MusicBtn", true}, Step{"SoundBtn", true}}) {
    SCOPED_TRACE(s.button);
    Press(s.button);  // and the frame's sync: no fade for the switch
    if (s.heard) {
      EXPECT_TRUE(Hears(murmur, 0.3));
    } else {
      EXPECT_EQ(PeakFor(0.3), 0);
    }
  }
  Press("ResumeBtn");
  Settle();
  EXPECT_TRUE(Hears(full, 0.3)) << "back to full once play resumes";
}

TEST_F(MusicTest, TheMenusSettingsCornerSwitchesTheMenuLoopAtOnce) {
  ASSERT_TRUE(SceneManager::LoadSceneNow("01_Start"));
  Settle();
  const float full = Music()->volume;
  Press("SettingsBtn");
  struct Step {
    const char* toggle;
    bool heard;
  };
  for (const Step& s : {Step{"MusicToggle", false}, Step{"MusicToggle", true}, Step{"SoundToggle", true}}) {
    SCOPED_TRACE(s.toggle);
    Press(s.toggle);
    if (s.heard) {
      EXPECT_TRUE(Hears(full, 0.3));
    } else {
      EXPECT_EQ(PeakFor(0.3), 0);
    }
  }
}

TEST_F(MusicTest, AFullScreenAdHasTheSpeakerToItself) {
  ads::HouseConfig fill;
  fill.mode = ads::FillMode::Fill;
  fill.loadDelay = 0.1;
  ads::HouseAds::Configure(fill);
  LoadPlay();
  Settle();
  ads::InterstitialAd ad(std::string(ads::kHouseUnitPrefix) + "music-test");
  ad.LoadAd(ads::AdRequest::Default());
  for (int i = 0; i < 60 && !ad.IsLoaded(); ++i) Frame();
  ASSERT_TRUE(ad.IsLoaded());
  ad.Show();
  Frame();
  ASSERT_TRUE(ads::HouseAds::FullScreenShowing());
  Settle();
  EXPECT_EQ(PeakFor(0.3), 0) << "no music over the ad";
  ads::HouseAds::Reset();  // the ad taken down
  Settle();
  EXPECT_TRUE(Hears(Music()->volume, 0.3));
}

TEST_F(MusicTest, ALoopTheTableDoesNotHaveIsOneLogLineAndSilence) {
  ASSERT_TRUE(SceneManager::LoadSceneNow("01_Start"));
  Settle();
  Destroy(Find("Music"));
  Frame();
  GameObject* go = CreateGameObject("Music");
  go->AddComponent<AudioSource>();
  go->AddComponent<MusicLoop>()->clip = [] { return content::MusicClip("NoSuchLoop"); };
  Settle();
  EXPECT_EQ(LogLinesWith("No music named \"NoSuchLoop\""), 1);
  EXPECT_EQ(PeakFor(0.3), 0);
}

// Headless runs, or a machine with no sound device: nothing would hear it, nothing is composed.
class MusicWithoutDevice : public PlayTest {};

TEST_F(MusicWithoutDevice, NoLoopIsComposed) {
  ASSERT_FALSE(Mixer::isOpen());
  LoadPlay();
  Frame(10);
  GameObject* music = Find("Music");
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(music->GetComponent<AudioSource>()->clip);
  EXPECT_FALSE(music->GetComponent<AudioSource>()->isPlaying());
}

}  // namespace
}  // namespace qh::test
