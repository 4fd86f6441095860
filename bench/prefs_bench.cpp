// The settings store as the game uses it: every frame reads a few keys (the money label,
// the chosen hand), and every grab writes the new money total.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"

namespace {

class StoreFolder {
 public:
  StoreFolder() {
    char tmpl[] = "/tmp/qh-prefs-bench-XXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "";
    qh::PlayerPrefs::Open(dir_ / "prefs.db");
    qh::PlayerPrefs::SetInt("UserTotalMoney", 0);
    qh::PlayerPrefs::SetInt("UserBestScore", 4990);
    qh::PlayerPrefs::SetString("handPrefab", "Hand03");
    // Some bulk, as after a while of play: one purchase key per hand.
    for (int i = 0; i < 40; ++i) qh::PlayerPrefs::SetInt("Hand" + std::to_string(i), 1);
  }
  ~StoreFolder() {
    qh::PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
};

void BM_PrefsFrameRead3Write1(benchmark::State& state) {
  StoreFolder folder;
  std::int32_t money = 0;
  for (auto _ : state) {
    money = qh::PlayerPrefs::GetInt("UserTotalMoney", 0);
    benchmark::DoNotOptimize(qh::PlayerPrefs::GetInt("UserBestScore", 0));
    benchmark::DoNotOptimize(qh::PlayerPrefs::GetString("handPrefab", "Hand01_Base"));
    qh::PlayerPrefs::SetInt("UserTotalMoney", money + 10);
  }
}
BENCHMARK(BM_PrefsFrameRead3Write1);

void BM_PrefsFrameRead3(benchmark::State& state) {
  StoreFolder folder;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qh::PlayerPrefs::GetInt("UserTotalMoney", 0));
    benchmark::DoNotOptimize(qh::PlayerPrefs::GetInt("UserBestScore", 0));
    benchmark::DoNotOptimize(qh::PlayerPrefs::GetString("handPrefab", "Hand01_Base"));
  }
}
BENCHMARK(BM_PrefsFrameRead3);

// Alternating values: SQLite skips rewriting a row whose bytes are unchanged, which
// would flatter the figure.
void BM_PrefsWriteText(benchmark::State& state) {
  StoreFolder folder;
  bool flip = false;
  for (auto _ : state) {
    qh::PlayerPrefs::SetString("LocalUserName", flip ? "汉字abc123" : "Ann");
    flip = !flip;
  }
}
BENCHMARK(BM_PrefsWriteText);

}  // namespace
