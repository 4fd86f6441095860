// The SQLite store's file on disk: its WAL is copied back into the board file and
// started over while adds keep coming, so it stays bounded, and nothing is lost on the
// way.

#include <gtest/gtest.h>

#include <filesystem>

#include "lb_support.h"
#include "services/leaderboard/sqlite_store.h"

namespace qh::lb::test {
namespace {

TEST(LeaderboardSqliteStore, TheWalStaysBoundedUnderAddsThatNeverPause) {
  TempDir dir;
  const auto wal = dir.path() / (std::string(SqliteStore::kFileName) + "-wal");
  constexpr int kBatches = 1000, kEach = 40;
  {
    SqliteStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.path(), 0, SchemaDdl::IfOld, nullptr, &error)) << error;
    std::uintmax_t largest = 0;
    for (int b = 0; b < kBatches; ++b) {
      // Scores all over the board, so each add writes pages of its own.
      std::vector<Entry> adds;
      for (int i = 0; i < kEach; ++i) {
        const int n = b * kEach + i;
        adds.push_back({"p" + std::to_string(n), n * 7919 % 100000, n % 66, "", 1767225600 + n});
      }
      std::vector<AddResult> results;
      ASSERT_TRUE(store.AddBatch(adds, &results, &error)) << error;
      std::error_code ec;
      largest = std::max(largest, std::filesystem::file_size(wal, ec));
    }
    // Without checkpoints that start it over, these adds make it half as large again.
    EXPECT_LE(largest, static_cast<std::uintmax_t>(SqliteStore::kWalLimitBytes + (2 << 20)));
    EXPECT_GT(std::filesystem::file_size(dir.path() / SqliteStore::kFileName), 1u << 20);
  }
  SqliteStore again;
  std::string error;
  ASSERT_TRUE(again.Open(dir.path(), 0, SchemaDdl::IfOld, nullptr, &error)) << error;
  std::vector<RankedEntry> rows;
  ASSERT_TRUE(again.List(&rows, &error)) << error;
  // Each add is on the all-time board and its week's.
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(2 * kBatches * kEach));
}

}  // namespace
}  // namespace qh::lb::test
