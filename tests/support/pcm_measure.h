#pragma once
// Measures of 16-bit samples: the loudest one, the mean (where the wave is centred) and
// the root mean square (how loud it sounds).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qh::test {

inline int PcmPeak(const std::vector<std::int16_t>& s) {
  int p = 0;
  for (std::int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

inline double PcmMean(const std::vector<std::int16_t>& s) {
  double sum = 0.0;
  for (std::int16_t v : s) sum += v;
  return s.empty() ? 0.0 : sum / static_cast<double>(s.size());
}

inline double PcmRms(const std::vector<std::int16_t>& s) {
  double e = 0.0;
  for (std::int16_t v : s) e += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(e / static_cast<double>(s.size()));
}

}  // namespace qh::test
