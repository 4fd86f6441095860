// The music loops: a few seconds each, as loud as one another, under full scale, and
// seamless where the end runs into the start.
#include "content/gen/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "pcm_measure.h"

namespace qh::gen {
namespace {

TEST(Music, AFewSecondsOfMonoAtOneLoudnessUnderFullScale) {
  for (const MusicKind& m : MusicKinds()) {
    SCOPED_TRACE(m.name);
    const SoundData s = Compose(m);
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_GT(s.seconds(), 4.0f);
    EXPECT_LT(s.seconds(), 10.0f);
    const double rms = test::PcmRms(s.samples) / 32768.0;
    EXPECT_LE(test::PcmPeak(s.samples), 23197 + 1) << "above -3 dBFS";
    EXPECT_NEAR(rms, 0.1, 0.01) << "the loops share one loudness";
    EXPECT_LT(std::abs(test::PcmMean(s.samples)), 100.0) << "centred on zero";
    // Music all the way through: no quarter second falls silent.
    const size_t window = 11025;
    for (size_t i = 0; i + window <= s.samples.size(); i += window) {
      double e = 0;
      for (size_t k = i; k < i + window; ++k) e += static_cast<double>(s.samples[k]) * s.samples[k];
      EXPECT_GT(std::sqrt(e / window), 300.0) << "quiet at " << i / 44100.0 << " s";
    }
  }
}

// A click is a step the waveform did not lead up to. How far each sample lies from the
// line through the two before it, round the circle, on the loop smoothed over four
// samples (so the hiss of the hats does not hide a step): at the seam well under the
// loop's ordinary run (its 99.9th percentile). Notes cut off at the end, not carried on
// at the start, stand out at 0.4 to 1.3 times that; the loops as written at about 0.1.
TEST(Music, TheEndRunsIntoTheStartWithoutAClick) {
  for (const MusicKind& m : MusicKinds()) {
    SCOPED_TRACE(m.name);
    const std::vector<std::int16_t> s = Compose(m).samples;
    const long n = static_cast<long>(s.size());
    ASSERT_GT(n, 1000);
    auto wrap = [n](long i) { return static_cast<size_t>((i % n + n) % n); };
    std::vector<double> smooth(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
      for (long k = 0; k < 4; ++k) smooth[static_cast<size_t>(i)] += 0.25 * s[wrap(i - k)];
    auto at = [&](long i) { return smooth[wrap(i)]; };
    auto surprise = [&](long i) { return std::abs(at(i) - (2.0 * at(i - 1) - at(i - 2))); };
    std::vector<double> all(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) all[static_cast<size_t>(i)] = surprise(i);
    const auto p999 = all.begin() + n * 999 / 1000;
    std::nth_element(all.begin(), p999, all.end());
    for (long i = -2; i <= 6; ++i) EXPECT_LT(surprise(i), 0.3 * *p999) << "at the seam, sample " << i;
  }
}

TEST(Music, EachScreenItsOwnLoopTheSameEveryTimeAndInParts) {
  std::set<std::string_view> names;
  std::vector<std::vector<std::int16_t>> loops;
  for (const MusicKind& m : MusicKinds()) {
    EXPECT_TRUE(names.insert(m.name).second) << "two loops named " << m.name;
    EXPECT_EQ(FindMusicKind(m.name), &m);
    loops.push_back(Compose(m).samples);
    EXPECT_EQ(loops.back(), Compose(m).samples) << m.name;
    // A part at a time, as a page without threads composes it: the same loop.
    Composition c(m);
    int steps = 1;
    while (!c.Step(std::chrono::steady_clock::duration::zero())) ++steps;
    EXPECT_GT(steps, 4) << m.name << " comes in parts";
    EXPECT_EQ(c.Take().samples, loops.back()) << m.name;
  }
  for (size_t a = 0; a < loops.size(); ++a)
    for (size_t b = a + 1; b < loops.size(); ++b) EXPECT_NE(loops[a], loops[b]);
  for (const char* screen : {"MenuLoop", "AdultLoop", "ChildLoop"}) EXPECT_NE(FindMusicKind(screen), nullptr) << screen;
  EXPECT_EQ(FindMusicKind("NoSuchLoop"), nullptr);
}

}  // namespace
}  // namespace qh::gen
