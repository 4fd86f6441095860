#pragma once
// What the service keeps of its verified adds, beside the board: each replay's digest with
// the name it was taken under (a replay counts for one name only), and each name's
// verified score (its board entry is shown verified while it holds that score). An SQLite
// file of its own in the data folder, so the board's stores stay as they are. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

struct sqlite3;

namespace qh::lb {

inline constexpr const char* kVerifiedRecordsFile = "verified.sqlite3";

class VerifiedRecords {
 public:
  VerifiedRecords() = default;
  ~VerifiedRecords();
  VerifiedRecords(const VerifiedRecords&) = delete;
  VerifiedRecords& operator=(const VerifiedRecords&) = delete;

  bool Open(const std::filesystem::path& file, std::string* error);
  // The name a replay with this digest was taken under.
  std::optional<std::string> Holder(const std::string& digest);
  bool IsVerified(const std::string& name, std::int32_t score);
  // Durably: the digest belongs to the name, and the name's verified score is this one.
  bool Record(const std::string& digest, const std::string& name, std::int32_t score, std::string* error);

 private:
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::string> holders_;  // digest -> name
  std::unordered_map<std::string, std::int32_t> scores_;  // name -> verified score
};

}  // namespace qh::lb
