/*
 * Loads the level table that the whole game shares. Awake reads the packaged file and hands its
 * text to AppendRows, which turns each JSON element into text values, then into a checked row. The
 * first bad element ends the load, but the rows before it stay in the table. lastLoadRows_ carries
 * the count of the latest load over to HasFullTable, which play relies on before it indexes the
 * table.
 */
#include "levels/level_from_json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/assets/data_folder.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/text/json.h"
#include "engine/text/number.h"
#include "engine/text/utf8.h"

namespace {

// The order must match enum Key below, because kKeys and the values read from an element are both
// indexed by it.
constexpr std::array<const char*, 7> kKeys = {"level",          "kCutIntervalMin", "kCutIntervalMax", "kReadySpeed",
                                              "kPlayAniRanMin", "kPlayAniRanMax",  "passMoney"};
enum Key { kLevel, kMin, kMax, kSpeed, kAniMin, kAniMax, kPass };

// Only logs, so the caller still has to return. The count is of rows added by this load, not of
// the whole table.
void Stop(std::string_view source, std::string_view why, std::size_t kept) {
  qh::Debug::LogError(std::string(source) + ": " + std::string(why) + "; loading stopped after " +
                      std::to_string(kept) + " rows");
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
// A value as the log shows it: shortened, whatever the file holds.
std::string Shown(std::string_view s) { return Quoted(qh::text::Shortened(s, 60)); }

}  // namespace

void LevelFromJson::Awake() {
  std::string error;
  const std::string text = LoadFile(kFileName, &error);
  if (text.empty()) {
    // AppendRows, which normally resets the count, is not reached here; without this line
    // HasFullTable would go on judging by an earlier load.
    lastLoadRows_ = 0;
    Stop(kFileName, error.empty() ? "the file is empty" : error, 0);
    return;
  }
  AppendRows(text, kFileName);
}

void LevelFromJson::Dump(nlohmann::json& out) const { out["rows"] = gameDataList.size(); }

std::string LevelFromJson::LoadFile(const std::string& filePath, std::string* error) {
  // A plain read rather than a web request: the packaged folder is a local directory on
  // every platform we ship, and a missing file must come back at once.
  std::string text, why;
  if (!qh::ReadPackagedFile(filePath, text, why)) {
    if (error) *error = why;
    return {};
  }
  return text;
}

std::string LevelFromJson::getTextForStreamingAssets(const std::string& path) {
  const std::string folder = qh::Application::streamingAssetsPath().string();
  if (qh::Application::platformName() == "Android") return "file:///" + folder + "/" + path;
  return folder + "/" + path;
}

std::size_t LevelFromJson::AppendRows(std::string_view text, std::string_view source) {
  lastLoadRows_ = 0;
  std::string why;
  const std::optional<nlohmann::json> doc = qh::text::ParseJson(text, &why);
  if (!doc) {
    Stop(source, "not JSON (" + why + ")", 0);
    return 0;
  }
  if (!doc->is_array()) {
    Stop(source, "the top-level value is not an array", 0);
    return 0;
  }

  std::size_t added = 0;
  for (std::size_t i = 0; i < doc->size(); ++i) {
    const nlohmann::json& element = (*doc)[i];
    const std::string where = "element " + std::to_string(i);
    if (!element.is_object()) {
      Stop(source, where + " is not an object", added);
      return added;
    }

    // All seven values are gathered as text before one is parsed, so a missing key is reported
    // ahead of a malformed number.
    std::array<std::string, kKeys.size()> values;
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      const nlohmann::json* value = qh::text::Member(element, kKeys[k]);
      if (!value) {
        Stop(source, where + ": missing key " + Quoted(kKeys[k]), added);
        return added;
      }
      std::optional<std::string> form = qh::text::TextForm(*value);
      if (!form) {
        Stop(source, where + ": key " + Quoted(kKeys[k]) + " holds " + qh::text::ShortForm(*value) + ", not a value", added);
        return added;
      }
      values[k] = std::move(*form);
    }

    // Logs and hands back the count so far, which lets each check below leave AppendRows in a
    // single statement.
    auto bad = [&](Key k, const char* type) {
      Stop(source, where + ": key " + Quoted(kKeys[k]) + " is not " + type + ": " + Shown(values[k]), added);
      return added;
    };
    GameData row;
    row.level = values[kLevel];
    if (!qh::text::ParseInt32(values[kPass], row.passMoney)) return bad(kPass, "a 32-bit integer");
    // Integer division sets the exact limit: 1000009 / 10 gives 100000 and passes, 1000010 / 10
    // gives 100001 and is refused.
    if (row.passMoney / 10 > kMaxStackPieces) {
      Stop(source,
           where + ": key " + Quoted(kKeys[kPass]) + " asks for a stack of " + std::to_string(row.passMoney / 10) +
               " pieces, more than " + std::to_string(kMaxStackPieces) + ": " + Shown(values[kPass]),
           added);
      return added;
    }
    if (!qh::text::ParseFloat(values[kMin], row.kCutIntervalMin)) return bad(kMin, "a number");
    if (!qh::text::ParseFloat(values[kMax], row.kCutIntervalMax)) return bad(kMax, "a number");
    if (!qh::text::ParseFloat(values[kSpeed], row.kReadySpeed)) return bad(kSpeed, "a number");
    if (!qh::text::ParseInt32(values[kAniMin], row.kPlayAniRanMin)) return bad(kAniMin, "a 32-bit integer");
    if (!qh::text::ParseInt32(values[kAniMax], row.kPlayAniRanMax)) return bad(kAniMax, "a 32-bit integer");
    // A row gets here only after passing all checks, so the shared table never receives a
    // half-filled one.
    gameDataList.push_back(std::move(row));
    ++added;
    // Updated with each row rather than after the loop, so the early returns leave a correct count
    // too.
    lastLoadRows_ = added;
  }
  return added;
}

bool LevelFromJson::HasFullTable(std::string* message) {
  // The smaller count decides. A 20-row table loaded twice leaves 40 rows in gameDataList but 20
  // in lastLoadRows_, which is short of the 31 required.
  const std::size_t rows = std::min(lastLoadRows_, gameDataList.size());
  if (rows >= kRequiredRows) return true;
  if (message)
    *message = "The level table holds " + std::to_string(rows) + " rows but needs " +
               std::to_string(kRequiredRows) + " (levels 1 to 30 and the final stage); check " + kFileName;
  return false;
}
