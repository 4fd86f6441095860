// Audio sources and the mixer. Sources keep time by the game clock, so they read the same
// with no device; the mixer runs against SDL's "dummy" driver, a real mixer with no sound
// card behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_switches.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/platform/sdl/window_platform.h"
#include "engine/prefs/player_prefs.h"
#include "mixer_tap.h"

#include <filesystem>
#include <unistd.h>

namespace qh::test {
namespace {

std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds, int rate = 22050) {
  SoundData d;
  d.sampleRate = rate;
  d.samples.resize(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < d.samples.size(); ++i)
    d.samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.1));
  return std::make_shared<AudioClip>(name, std::move(d));
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(); }
  void TearDown() override {
    World::Get().Reset();
    Mixer::Close();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) FrameLoop::RunFrame(platform_);
  }
  // Frames until the game clock has moved on by `seconds` from now.
  void RunFor(double seconds) {
    const double until = Time::timeAsDouble() + seconds - 1e-6;
    while (Time::timeAsDouble() < until) FrameLoop::RunFrame(platform_);
  }
  AudioSource* NewSource() { return CreateGameObject("Speaker")->AddComponent<AudioSource>(); }
  HeadlessPlatform platform_{0.01};
};

TEST_F(AudioTest, ClipPlaysForItsLengthLoopsUntilStoppedAndRestartsOnPlay) {
  AudioSource* s = NewSource();
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "no clip: nothing plays";

  s->clip = Tone("swish", 0.25f);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  RunFor(0.2);
  EXPECT_NEAR(s->time(), 0.2f, 1e-3f);
  s->Play();  // from the top again
  EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
  RunFor(0.24);
  EXPECT_TRUE(s->isPlaying());
  RunFor(0.02);
  EXPECT_FALSE(s->isPlaying());

  s->loop = true;
  s->Play();
  RunFor(1.0);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_LT(s->time(), 0.25f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapTheClipAndStopEndsThemAll) {
  AudioSource* s = NewSource();
  s->clip = Tone("music", 0.1f);
  s->Play();
  s->PlayOneShot(Tone("thunk", 0.5f));
  RunFor(0.2);  // the clip is over, the one-shot is not
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  s->PlayOneShot(nullptr);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, InactiveObjectSilencesItsSource) {
  AudioSource* s = NewSource();
  s->clip = Tone("loop", 0.2f);
  s->loop = true;
  s->Play();
  s->gameObject().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->gameObject().SetActive(true);
  EXPECT_FALSE(s->isPlaying()) << "it does not resume by itself";
  s->gameObject().SetActive(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "an inactive object cannot start a sound";
}

TEST_F(AudioTest, DumpShowsTheClipName) {
  AudioSource* s = NewSource();
  s->clip = Tone("KnifeHitDesk", 0.3f);
  s->Play();
  nlohmann::json j;
  s->Dump(j);
  EXPECT_EQ(j["clip"], "KnifeHitDesk");
  EXPECT_EQ(j["playing"], true);
}

TEST_F(AudioTest, MixerPlaysConvertsOnceAndFreesWhatNobodyHolds) {
  std::string error;
  ASSERT_TRUE(Mixer::Open(&error, "dummy")) << error;
  auto clip = Tone("grab", 2.0f, 11025);  // a rate the device does not run at
  Mixer::Voice v = Mixer::Play(clip, 0.8f, false);
  ASSERT_TRUE(v);
  EXPECT_TRUE(Mixer::IsPlaying(v));
  Mixer::Voice again = Mixer::Play(clip, 0.8f, false);
  EXPECT_NE(again.channel, v.channel);
  EXPECT_EQ(Mixer::convertedClips(), 1);
  Mixer::Stop(v);
  EXPECT_FALSE(Mixer::IsPlaying(v));
  EXPECT_TRUE(Mixer::IsPlaying(again));

  // A voice whose channel has been taken since is stale: stopping it touches nothing.
  Mixer::Stop(again);
  Mixer::Voice third = Mixer::Play(Tone("other", 1.0f), 1.0f, false);
  Mixer::Voice stale{third.channel, v.serial};
  Mixer::Stop(stale);
  EXPECT_TRUE(Mixer::IsPlaying(third));

  // A playing sound keeps its clip; once it ends and nobody holds the clip, it is freed.
  clip.reset();
  Mixer::Stop(third);
  Mixer::Update();
  EXPECT_EQ(Mixer::convertedClips(), 0);

  EXPECT_FALSE(Mixer::Play(std::make_shared<AudioClip>("empty", SoundData{}), 1.0f, false));
}

// A clip whose samples are made on first need: its source keeps time by the length it was
// given without making it; the mixer makes it once, at the first play.
TEST_F(AudioTest, MadeClipIsMadeAtItsFirstPlayOnly) {
  int makes = 0;
  auto clip = std::make_shared<AudioClip>("made", 22050, 11025, [&makes] {
    ++makes;
    return Tone("made", 0.5f)->data();
  });
  AudioSource* s = NewSource();
  s->clip = clip;
  s->Play();
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  RunFor(0.3);
  EXPECT_TRUE(s->isPlaying());
  RunFor(0.3);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(clip->made()) << "made with no device to hear it";

  std::string error;
  ASSERT_TRUE(Mixer::Open(&error, "dummy")) << error;
  EXPECT_TRUE(Mixer::Play(clip, 1.0f, false));
  EXPECT_TRUE(Mixer::Play(clip, 1.0f, false));
  EXPECT_TRUE(clip->made());
  EXPECT_EQ(makes, 1);
  EXPECT_EQ(clip->data().samples.size(), 11025u);
}

TEST_F(AudioTest, SourcesDriveTheMixerWhenItIsOpen) {
  std::string error;
  ASSERT_TRUE(Mixer::Open(&error, "dummy")) << error;
  AudioSource* s = NewSource();
  s->clip = Tone("loop", 0.5f);
  s->loop = true;
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  s->gameObject().SetActive(false);
  AudioSource::SyncAll();
  EXPECT_FALSE(s->isPlaying());
  // With nothing left holding a voice, the mixer's channels are all free again.
  Mixer::Update();
  int busy = 0;
  for (int i = 0; i < 8; ++i) busy += Mixer::IsPlaying({i, 0}) ? 1 : 0;
  EXPECT_EQ(busy, 0);
}

// A window opens its device on a worker thread; the mixer takes it over at a frame, and
// until then (or for good, when there is none) it plays nothing and says why once.
TEST_F(AudioTest, DeviceOpenedInTheBackgroundJoinsAtAPoll) {
  struct Case {
    const char* driver;
    bool opens;
  };
  for (const Case& c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
    SCOPED_TRACE(c.driver);
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", c.driver, 1), 0);
    std::vector<std::string> log;
    const int listener = Debug::AddListener([&log](std::string_view line) { log.emplace_back(line); });
    Mixer::OpenInBackground();
    EXPECT_TRUE(Mixer::isOpening());
    EXPECT_FALSE(Mixer::isOpen());
    EXPECT_FALSE(Mixer::Play(Tone("early", 0.2f), 1.0f, false)) << "no device yet";
    for (int i = 0; i < 500 && Mixer::isOpening(); ++i) {
      Mixer::Poll();
      if (Mixer::isOpening()) usleep(10000);
    }
    EXPECT_FALSE(Mixer::isOpening());
    EXPECT_EQ(Mixer::isOpen(), c.opens);
    EXPECT_EQ(static_cast<bool>(Mixer::Play(Tone("late", 0.2f), 1.0f, false)), c.opens);
    const auto said = std::count_if(log.begin(), log.end(), [](const std::string& l) {
      return l.find("sound: no audio device") != std::string::npos;
    });
    EXPECT_EQ(said, c.opens ? 0 : 1);
    Debug::RemoveListener(listener);
    Mixer::Close();
  }
  unsetenv("SDL_AUDIODRIVER");
}

// Closing (a window shut before its first frames) waits for the device still opening and
// closes it, so nothing is left playing or half made.
TEST_F(AudioTest, CloseWhileOpeningLeavesTheMixerClosed) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  Mixer::OpenInBackground();
  Mixer::Close();
  EXPECT_FALSE(Mixer::isOpening());
  EXPECT_FALSE(Mixer::isOpen());
  Mixer::Poll();
  EXPECT_FALSE(Mixer::isOpen());
  // And it can be opened again afterwards.
  std::string error;
  EXPECT_TRUE(Mixer::Open(&error, "dummy")) << error;
  unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, NoDeviceIsAnErrorAndSourcesStaySilentButWork) {
  std::string error;
  EXPECT_FALSE(Mixer::Open(&error, "no-such-driver"));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Mixer::isOpen());
  AudioSource* s = NewSource();
  s->clip = Tone("cut", 0.1f);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  RunFor(0.11);
  EXPECT_FALSE(s->isPlaying());
}

// The player's switches live in a real settings file; each bus follows its own key.
class AudioSwitchTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("qh-audio-switch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(PlayerPrefs::Open(dir_ / "settings.sqlite"));
    AudioSwitches::Bind("SoundOn", "MusicOn");
  }
  void TearDown() override {
    AudioSwitches::Bind("", "");
    PlayerPrefs::Close();
    std::filesystem::remove_all(dir_);
    AudioTest::TearDown();
  }
  std::filesystem::path dir_;
};

TEST_F(AudioSwitchTest, EachSwitchSilencesItsOwnBusOnly) {
  struct Case {
    int soundOn, musicOn;  // -1: key never written
    bool effectsAudible, musicAudible;
  };
  const Case cases[] = {
      {-1, -1, true, true}, {1, 1, true, true}, {0, 1, false, true}, {1, 0, true, false}, {0, 0, false, false},
      {7, -1, true, true},  // any non-zero value is on
  };
  for (const Case& c : cases) {
    PlayerPrefs::DeleteAll();
    if (c.soundOn >= 0) PlayerPrefs::SetInt("SoundOn", c.soundOn);
    if (c.musicOn >= 0) PlayerPrefs::SetInt("MusicOn", c.musicOn);
    AudioSource* fx = NewSource();
    AudioSource* music = NewSource();
    music->bus = AudioBus::Music;
    EXPECT_EQ(fx->audibleVolume() > 0.0f, c.effectsAudible) << c.soundOn << "/" << c.musicOn;
    EXPECT_EQ(music->audibleVolume() > 0.0f, c.musicAudible) << c.soundOn << "/" << c.musicOn;
  }
}

TEST_F(AudioSwitchTest, MixerHearsTheSwitchAtPlayAndWhenItFlipsMidSound) {
  std::string error;
  ASSERT_TRUE(Mixer::Open(&error, "dummy")) << error;
  PlayerPrefs::SetInt("MusicOn", 0);
  AudioSource* fx = NewSource();
  AudioSource* music = NewSource();
  music->bus = AudioBus::Music;
  music->volume = 0.5f;
  music->clip = Tone("loop", 1.0f);
  music->loop = true;
  music->Play();
  fx->PlayOneShot(Tone("grab", 1.0f));
  nlohmann::json j;
  music->Dump(j);
  EXPECT_EQ(j["audible"], false);
  EXPECT_TRUE(music->isPlaying()) << "a silenced loop keeps its time, so it comes back in step";

  // The two playing voices in channel order: the music took the first free channel.
  // Serials run on across the process's opens, so earlier tests' plays are skipped over.
  auto volumes = [] {
    std::vector<float> v;
    for (int ch = 0; ch < 32; ++ch)
      for (std::uint64_t serial = 1; serial < 1024; ++serial)
        if (Mixer::IsPlaying({ch, serial})) v.push_back(Mixer::Volume({ch, serial}));
    return v;
  };
  EXPECT_EQ(volumes(), (std::vector<float>{0.0f, 1.0f})) << "music silenced, effect at full volume";

  PlayerPrefs::SetInt("MusicOn", 1);
  PlayerPrefs::SetInt("SoundOn", 0);
  AudioSource::SyncAll();
  const auto after = volumes();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NEAR(after[0], 0.5f, 0.01f);
  EXPECT_EQ(after[1], 0.0f);
}

// A loop of pseudo-random samples at the device's rate: any slip, gap or repeat where it
// wraps shows in the output sample for sample.
std::shared_ptr<AudioClip> Loop(const std::string& name, float seconds) {
  SoundData d;
  d.samples.resize(static_cast<size_t>(seconds * d.sampleRate));
  std::uint32_t x = 12345;
  for (auto& v : d.samples) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<std::int16_t>(static_cast<int>(x >> 16) - 32768) / 2;
  }
  return std::make_shared<AudioClip>(name, std::move(d));
}

TEST_F(AudioSwitchTest, AMusicLoopPlaysRoundInTheMixerOutputAndOnlyItsSwitchSilencesIt) {
  MixerTap tap;
  std::string error;
  ASSERT_TRUE(tap.Open(&error)) << error;
  AudioSource* music = NewSource();
  music->bus = AudioBus::Music;
  music->volume = 0.5f;
  music->clip = Loop("music", 0.3f);
  music->loop = true;
  music->Play();
  size_t at = 0;
  EXPECT_TRUE(MixerTap::PlaysLoop(tap.Record(1.0), music->clip->data(), 64, &at)) << "breaks at sample " << at;

  struct Step {
    int soundOn, musicOn;
    bool heard;
  };
  for (const Step& s : {Step{1, 0, false}, Step{1, 1, true}, Step{0, 1, true}, Step{0, 0, false}, Step{1, 1, true}}) {
    PlayerPrefs::SetInt("SoundOn", s.soundOn);
    PlayerPrefs::SetInt("MusicOn", s.musicOn);
    AudioSource::SyncAll();
    const auto out = tap.Record(0.4);
    ASSERT_FALSE(out.empty()) << "the device stalled";
    if (s.heard) {
      EXPECT_TRUE(MixerTap::PlaysLoop(out, music->clip->data(), 64, &at)) << s.soundOn << "/" << s.musicOn;
    } else {
      EXPECT_EQ(MixerTap::Peak(out), 0) << "silent at once: " << s.soundOn << "/" << s.musicOn;
    }
  }
  music->Stop();
  EXPECT_EQ(MixerTap::Peak(tap.Record(0.1)), 0);
  tap.Close();
}

TEST(WindowAudio, MissingDeviceIsOneLogLine) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no display (DISPLAY is not set)";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::vector<std::string> lines;
  const int id = Debug::AddListener([&lines](std::string_view l) { lines.emplace_back(l); });
  WindowConfig c;
  c.hidden = true;
  std::string error;
  auto p = CreateWindowPlatform(c, &error);
  ASSERT_TRUE(p) << error;
  // The device is opened in the background: frames go on while it is tried, and the
  // outcome is said once when it is known, never again.
  for (int i = 0; i < 500 && Mixer::isOpening(); ++i) {
    FrameLoop::RunFrame(*p);
    usleep(5000);
  }
  EXPECT_FALSE(Mixer::isOpening());
  unsetenv("SDL_AUDIODRIVER");
  for (int i = 0; i < 3; ++i) FrameLoop::RunFrame(*p);
  Debug::RemoveListener(id);
  int sound = 0;
  for (const auto& l : lines) sound += l.find("sound") != std::string::npos;
  EXPECT_EQ(sound, 1);
  EXPECT_FALSE(Mixer::isOpen());
  World::Get().Reset();
}

}  // namespace
}  // namespace qh::test
