// A name's place and a country's board, on a board of a million entries over 66
// countries: the place must cost O(log n), and a country's fetch what the whole
// board's does.
//
//   build/bench/bench_leaderboard_rank_bench

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "services/leaderboard/board.h"
#include "services/leaderboard/span_board.h"
#include "services/leaderboard/sqlite_store.h"

namespace {

using qh::lb::Entry;
using qh::lb::RankedEntry;

constexpr int kCountries = 66;

std::vector<Entry> Players(int n) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> score(0, 5'000'000), country(0, kCountries - 1);
  std::vector<Entry> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back({"player" + std::to_string(i), score(rng), country(rng), "", 1799020800});
  return out;
}

const qh::lb::SpanBoard& MillionBoard() {
  static const qh::lb::SpanBoard board = [] {
    qh::lb::SpanBoard b;
    std::int64_t reached = 1;
    for (Entry& e : Players(1'000'000)) b.Put(RankedEntry{std::move(e), reached++, 0});
    return b;
  }();
  return board;
}

void BM_PlaceOnAMillion(benchmark::State& state) {
  const qh::lb::SpanBoard& board = MillionBoard();
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> who(0, 999'999);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto reply = board.all().RenderAround("player" + std::to_string(who(rng)), 5);
    bytes += reply->size();
    benchmark::DoNotOptimize(reply);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlaceOnAMillion);

void BM_PlaceOnACountryOfAMillion(benchmark::State& state) {
  const qh::lb::SpanBoard& board = MillionBoard();
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> who(0, 999'999);
  for (auto _ : state) {
    const std::string name = "player" + std::to_string(who(rng));
    const qh::lb::RankIndex* country = board.country(board.all().Find(name)->seconds);
    benchmark::DoNotOptimize(country->RenderAround(name, 5));
  }
}
BENCHMARK(BM_PlaceOnACountryOfAMillion);

// What a client had to do for a place before: take the whole board (rendered once a
// change) and look for its name.
void BM_WholeMillionRendered(benchmark::State& state) {
  const qh::lb::SpanBoard& board = MillionBoard();
  for (auto _ : state) benchmark::DoNotOptimize(board.all().Render());
  state.counters["reply_MB"] = static_cast<double>(board.all().Render().size()) / 1e6;
}
BENCHMARK(BM_WholeMillionRendered)->Unit(benchmark::kMillisecond);

// What a change costs the next fetch of one country's board.
void BM_CountryOfAMillionRendered(benchmark::State& state) {
  const qh::lb::RankIndex& country = *MillionBoard().country(7);
  for (auto _ : state) benchmark::DoNotOptimize(country.Render());
  state.counters["reply_MB"] = static_cast<double>(country.Render().size()) / 1e6;
}
BENCHMARK(BM_CountryOfAMillionRendered)->Unit(benchmark::kMillisecond);

// One add into the board with its country's index beside it.
void BM_PutIntoAMillion(benchmark::State& state) {
  qh::lb::SpanBoard board = MillionBoard();
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> who(0, 999'999), score(0, 5'000'000), country(0, kCountries - 1);
  std::int64_t reached = 2'000'000;
  for (auto _ : state)
    board.Put(RankedEntry{{"player" + std::to_string(who(rng)), score(rng), country(rng), "", 1799020800}, reached++, 0});
}
BENCHMARK(BM_PutIntoAMillion);

// Fetches through the board's reply cache: the whole board and one country's, each the
// same shared bytes until the next change.
class CachedFetch : public benchmark::Fixture {
 public:
  // One board for every run, closed and its folder removed when the program ends.
  struct Shared {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qh-rank-bench-" + std::to_string(::getpid()));
    std::unique_ptr<qh::lb::Board> board = std::make_unique<qh::lb::Board>();
    Shared() {
      auto store = std::make_unique<qh::lb::SqliteStore>();
      std::string error;
      if (!store->Open(dir, 0, qh::lb::SchemaDdl::IfOld, nullptr, &error)) throw std::runtime_error(error);
      store->InsertIfEmpty(Players(100'000), &error);
      if (!board->Open(std::move(store), 0, nullptr, nullptr, nullptr, &error)) throw std::runtime_error(error);
    }
    ~Shared() {
      board.reset();
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  };
  void SetUp(benchmark::State&) override {
    static Shared shared;
    board_ = shared.board.get();
  }
  qh::lb::Board* board_ = nullptr;
};

BENCHMARK_F(CachedFetch, Whole)(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(board_->Reply(qh::lb::BoardView{}, false, nullptr));
}
BENCHMARK_F(CachedFetch, Country)(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(board_->Reply(qh::lb::BoardView{qh::lb::Span::AllTime, 7}, false, nullptr));
}
BENCHMARK_F(CachedFetch, WeekCountry)(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(board_->Reply(qh::lb::BoardView{qh::lb::Span::Week, 7}, false, nullptr));
}
}  // namespace
