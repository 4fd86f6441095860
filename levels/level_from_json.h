#pragma once
// Reads LevelInfo.json from the packaged data folder when its object is created and
// appends one GameData per element to gameDataList, the table the whole game shares.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "levels/game_data.h"

class LevelFromJson : public qh::Behaviour {
  QH_TYPE(LevelFromJson)
 public:
  // Rows 0 to kLastLevel are the levels, row kFinalStage the final stage after them.
  static constexpr std::int32_t kLastLevel = 29;
  static constexpr std::int32_t kFinalStage = kLastLevel + 1;
  static constexpr std::size_t kRequiredRows = kFinalStage + 1;
  static constexpr const char* kFileName = "LevelInfo.json";
  // The most pieces one money stack may hold ("passMoney" / 10): beyond it the stack alone
  // would take gigabytes.
  static constexpr std::int32_t kMaxStackPieces = 100000;

  // Never cleared: a second load appends a second copy, and readers index from 0.
  static inline std::vector<GameData> gameDataList;

  void Awake() override;
  void Dump(nlohmann::json& out) const override;

  // The whole text of packaged data folder + "/" + filePath; empty (and *error set)
  // when the file is missing or unreadable. Never waits on anything.
  static std::string LoadFile(const std::string& filePath, std::string* error = nullptr);
  // The address of a packaged file as the platform's web requests want it.
  static std::string getTextForStreamingAssets(const std::string& path);

  // Parses a table and appends its rows; stops at the first bad element with a log line
  // naming the element and the key. Returns the number of rows appended. `source`
  // names the text in log lines.
  static std::size_t AppendRows(std::string_view text, std::string_view source);

  // False while the latest load gave too few rows to play all levels and the final
  // stage (a short table loaded twice is still short); the game checks this before
  // starting play instead of reading past the end.
  static bool HasFullTable(std::string* message = nullptr);

 private:
  static inline std::size_t lastLoadRows_ = 0;
};
