// The mixer over a device that records what it is told: the same voices, serials, clip
// cache and sweep on every platform, whatever plays the sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace qh::test {
namespace {

// A device of four channels that logs each call; a test ends a channel's sound itself.
struct Recording {
  // The order of the lines is part of what is tested. The list grows until Calls() takes it away.
  std::vector<std::string> calls;
  // Its size is the channel count the device reports. Clearing an entry by hand is how a test lets
  // a sound end by itself, with nothing logged.
  std::vector<bool> playing = std::vector<bool>(4, false);
  int buffersAlive = 0;
  bool refuse = false;  // Upload fails
};

class RecordingDevice final : public AudioDevice {
 public:
  explicit RecordingDevice(Recording& r) : r_(r) {}
  // The count is read while the device is dying, so a buffer that outlived it would show in the
  // last line. The log belongs to the fixture and must outlive the device.
  ~RecordingDevice() override { r_.calls.push_back("close with " + std::to_string(r_.buffersAlive) + " buffers"); }

  // It counts itself in and out, and refers to the log rather than to the device. Its sample count
  // is the name by which Start logs it.
  struct Tape final : Buffer {
    Tape(Recording& r, int samples) : r(r), samples(samples) { ++r.buffersAlive; }
    ~Tape() override { --r.buffersAlive; }
    Recording& r;
    int samples;
  };

  int channels() const override { return static_cast<int>(r_.playing.size()); }
  // The call is logged before the refusal is looked at, so a refused upload still counts as an
  // attempt.
  std::unique_ptr<Buffer> Upload(const SoundData& d, std::string* error) override {
    r_.calls.push_back("upload " + std::to_string(d.samples.size()));
    if (!r_.refuse) return std::make_unique<Tape>(r_, static_cast<int>(d.samples.size()));
    *error = "refused";
    return nullptr;
  }
  // The cast holds because Upload makes only Tapes. std::to_string writes six decimals, so 0.5
  // becomes "0.500000" and its first four characters "0.50".
  void Start(int ch, const Buffer& b, float volume, bool loop) override {
    r_.calls.push_back("start " + std::to_string(ch) + " " + std::to_string(static_cast<const Tape&>(b).samples) +
                       " at " + std::to_string(volume).substr(0, 4) + (loop ? " loop" : ""));
    r_.playing[static_cast<size_t>(ch)] = true;
  }
  // Halting a silent channel leaves no line, so the expected lists name only the halts that cut
  // off a sound.
  void Halt(int ch) override {
    if (r_.playing[static_cast<size_t>(ch)]) r_.calls.push_back("halt " + std::to_string(ch));
    r_.playing[static_cast<size_t>(ch)] = false;
  }
  bool Playing(int ch) const override { return r_.playing[static_cast<size_t>(ch)]; }
  void SetVolume(int ch, float volume) override {
    r_.calls.push_back("volume " + std::to_string(ch) + " " + std::to_string(volume).substr(0, 4));
  }

 private:
  Recording& r_;
};

// Tests give their clips different lengths, since the length is all that tells them apart in the
// log.
std::shared_ptr<AudioClip> Clip(const std::string& name, size_t samples) {
  SoundData d;
  d.samples.assign(samples, 100);
  return std::make_shared<AudioClip>(name, std::move(d));
}

class MixerCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Mixer::Open(std::make_unique<RecordingDevice>(rec_))); }
  // Must run before rec_ goes, as closing the device still writes to it. A test that has closed
  // the mixer itself closes it a second time here.
  void TearDown() override { Mixer::Close(); }
  // Takes the log and leaves it empty, so each comparison covers only the calls since the one
  // before.
  std::vector<std::string> Calls() { return std::exchange(rec_.calls, {}); }
  Recording rec_;
};

TEST_F(MixerCoreTest, VoicesTakeTheFirstFreeChannelAndAStaleOneIsIgnored) {
  auto grab = Clip("grab", 10);
  const Mixer::Voice a = Mixer::Play(grab, 0.5f, false);
  const Mixer::Voice b = Mixer::Play(grab, 2.0f, true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"upload 10", "start 0 10 at 0.50", "start 1 10 at 1.00 loop"}))
      << "one upload for both, the volume clamped";
  EXPECT_EQ(Mixer::Volume(b), 1.0f);

  rec_.playing[0] = false;  // the first sound ends by itself
  // No Update has run since the flag was cleared, so the answer may not wait for a sweep.
  EXPECT_FALSE(Mixer::IsPlaying(a));
  const Mixer::Voice c = Mixer::Play(grab, 0.25f, false);
  EXPECT_EQ(c.channel, 0);
  // Both voices name channel 0; the higher serial is what sets the new one apart from the old.
  EXPECT_GT(c.serial, a.serial);
  // The old voice of channel 0 is stale: it reaches nothing.
  Mixer::Stop(a);
  Mixer::SetVolume(a, 0.9f);
  EXPECT_EQ(Mixer::Volume(a), -1.0f);
  EXPECT_FALSE(Mixer::IsPlaying(a));
  EXPECT_TRUE(Mixer::IsPlaying(c));
  Mixer::SetVolume(c, -3.0f);
  // A clamped volume reads 0, which stays distinct from the -1 a stale voice gives.
  EXPECT_EQ(Mixer::Volume(c), 0.0f);
  Mixer::Stop(b);
  // Neither a "halt 0" nor a "volume 0 0.90" appears, so the stale calls never reached the device.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"start 0 10 at 0.25", "volume 0 0.00", "halt 1"}));
}

TEST_F(MixerCoreTest, ClipsStayConvertedWhileHeldAndPlayingAndAreFreedAfter) {
  auto music = Clip("music", 30);
  Mixer::Play(music, 1.0f, true);
  Mixer::Play(Clip("cut", 20), 1.0f, false);  // nobody holds it but its voice
  Mixer::Update();
  EXPECT_EQ(Mixer::convertedClips(), 2);
  rec_.playing[1] = false;
  Mixer::Update();
  EXPECT_EQ(Mixer::convertedClips(), 1) << "the finished one-shot's clip is let go";
  EXPECT_EQ(rec_.buffersAlive, 1);
  // Channel 1 is free again, and music is still converted, so the log gets a start but no second
  // "upload 30".
  Mixer::Play(music, 1.0f, false);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"upload 30", "start 0 30 at 1.00 loop", "upload 20",
                                               "start 1 20 at 1.00", "start 1 30 at 1.00"}));
  Mixer::Close();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"halt 0", "halt 1", "close with 0 buffers"}))
      << "every buffer is freed before the device closes";
  EXPECT_FALSE(Mixer::IsPlaying({0, 1}));
  EXPECT_FALSE(Mixer::Play(music, 1.0f, false)) << "closed: silent";
}

TEST_F(MixerCoreTest, BusyChannelsAndRefusedClipsDropTheSoundWithOneWarningEach) {
  std::vector<std::string> warnings;
  // The listener writes into a local vector, so it has to be removed before the test returns.
  const int id = Debug::AddListener([&warnings](std::string_view l) { warnings.emplace_back(l); });
  auto tick = Clip("tick", 5);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Mixer::Play(tick, 1.0f, true));
  EXPECT_FALSE(Mixer::Play(tick, 1.0f, false));
  EXPECT_FALSE(Mixer::Play(tick, 1.0f, false));
  EXPECT_FALSE(Mixer::Play(Clip("empty", 0), 1.0f, false));
  // Frees all four channels, so that the refusal alone can be what stops the next clip.
  rec_.playing.assign(4, false);
  rec_.refuse = true;
  auto odd = Clip("odd", 7);
  EXPECT_FALSE(Mixer::Play(odd, 1.0f, false));
  EXPECT_FALSE(Mixer::Play(odd, 1.0f, false));
  Debug::RemoveListener(id);
  int busy = 0, refused = 0, uploads = 0;
  for (const auto& w : warnings) {
    busy += w.find("all channels busy; dropping tick") != std::string::npos;
    refused += w.find("sound odd cannot be converted: refused") != std::string::npos;
  }
  // rfind with position 0 matches only at the start of the line; the comparison adds 1 or 0.
  for (const auto& c : Calls()) uploads += c.rfind("upload", 0) == 0;
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(uploads, 2) << "tick once, odd once and never again; the empty clip never";
}

}  // namespace
}  // namespace qh::test
