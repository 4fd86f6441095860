// The synthesised sounds: short, clean at both ends, loud enough, never clipped.
#include "content/gen/sounds.h"
#include "content/sound_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "pcm_measure.h"

namespace qh::gen {
namespace {

TEST(Sounds, ShortMonoAndPeakingAtMinusThreeDecibels) {
  for (const SoundKind& c : SoundKinds()) {
    SCOPED_TRACE(c.name);
    const SoundData s = c.Make();
    EXPECT_EQ(s.sampleRate, 44100);
    ASSERT_FALSE(s.samples.empty());
    // A clip reports this length before its samples are made.
    EXPECT_EQ(s.samples.size(), c.Frames());
    EXPECT_GT(s.seconds(), 0.03f);
    EXPECT_LT(s.seconds(), 2.0f);
    const int peak = test::PcmPeak(s.samples);
    // -3 dBFS is 23197; no sample anywhere near full scale.
    EXPECT_NEAR(peak, 23197, 400);
    EXPECT_LT(peak, 32000);
    // Centred on zero, and not a lone spike at the peak: real body to the sound.
    EXPECT_LT(std::abs(test::PcmMean(s.samples)), 300.0);
    EXPECT_GT(test::PcmRms(s.samples), 1000.0);
  }
}

TEST(Sounds, StartAndEndInSilenceWithoutClicks) {
  for (const SoundKind& c : SoundKinds()) {
    SCOPED_TRACE(c.name);
    const SoundData s = c.Make();
    ASSERT_GT(s.samples.size(), 100u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_LT(std::abs(static_cast<int>(s.samples[i])), 330) << "start " << i;
      EXPECT_LT(std::abs(static_cast<int>(s.samples[s.samples.size() - 1 - i])), 330) << "end " << i;
    }
    // A click is a jump between neighbouring samples that no tone here makes.
    int jump = 0;
    for (size_t i = 1; i < s.samples.size(); ++i) jump = std::max(jump, std::abs(s.samples[i] - s.samples[i - 1]));
    EXPECT_LT(jump, 16000);
  }
}

TEST(Sounds, SameOutputEveryTime) {
  for (const SoundKind& c : SoundKinds()) EXPECT_EQ(c.Make().samples, c.Make().samples) << c.name;
}

TEST(Sounds, NamesAndPlaySlotsAreUnique) {
  std::set<std::string_view> names;
  std::set<int> slots;
  for (const SoundKind& c : SoundKinds()) {
    EXPECT_TRUE(names.insert(c.name).second) << "two sounds named " << c.name;
    if (c.playSlot >= 0) {
      EXPECT_TRUE(slots.insert(c.playSlot).second) << "two sounds in play slot " << c.playSlot;
    }
    EXPECT_EQ(&KindOf(c.sound), &c);
  }
}

// No sound device here: a clip has its name and length, and no samples till asked.
TEST(SoundClips, NamedWithTheirLengthAndMadeOnlyWhenAsked) {
  for (const SoundKind& c : SoundKinds()) {
    SCOPED_TRACE(c.name);
    const auto clip = content::SoundClip(c.sound);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.Frames()) / 44100.0f);
    EXPECT_FALSE(clip->made());
    EXPECT_EQ(clip->data().samples, c.Make().samples);
    EXPECT_TRUE(clip->made());
    EXPECT_EQ(content::SoundClip(c.sound), clip);
  }
}

}  // namespace
}  // namespace qh::gen
