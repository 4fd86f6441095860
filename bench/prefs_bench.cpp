// The settings store as the game uses it: every frame reads a few keys (the money label,
// the chosen hand), and every grab writes the new money total.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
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

// A grab's write while another program holds the store's write lock: kept in memory, no
// wait on the lock.
void BM_PrefsWriteWhileLocked(benchmark::State& state) {
  char tmpl[] = "/tmp/qh-prefs-bench-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl) ? tmpl : "";
  qh::PlayerPrefs::Open(dir / "prefs.db");
  qh::PlayerPrefs::SetInt("UserTotalMoney", 0);
  sqlite3* other = nullptr;
  sqlite3_open((dir / "prefs.db").c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  std::int32_t money = 0;
  for (auto _ : state) qh::PlayerPrefs::SetInt("UserTotalMoney", money += 10);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  qh::PlayerPrefs::Close();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PrefsWriteWhileLocked)->Iterations(20);

}  // namespace
