// The level table loader against real files in a temporary packaged-data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "levels/level_from_json.h"

namespace fs = std::filesystem;

namespace {

// The reference row: all seven keys with bare numbers. The variants below must load as exactly
// this row.
const char* kPlainRow =
    R"({"level":"<color=#FFD54A>Level 1</color>","kCutIntervalMin":2.5,"kCutIntervalMax":5,"kReadySpeed":1,)"
    R"("kPlayAniRanMin":0,"kPlayAniRanMax":3,"passMoney":100})";

// A valid row that differs from its neighbours only in passMoney, which lets a test tell by that
// number which rows were kept.
std::string Row(int passMoney) {
  return R"({"level":"L","kCutIntervalMin":1.5,"kCutIntervalMax":3,"kReadySpeed":1.25,"kPlayAniRanMin":1,)"
         R"("kPlayAniRanMax":4,"passMoney":)" +
         std::to_string(passMoney) + "}";
}

// Gives each test its own data folder and an empty table. gameDataList is static and loaders
// append to it, so it has to be cleared on both sides of a test. Tests write a table, create a
// loader and then look at the list and at the log lines collected by the listener.
class LevelTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qh::World::Get().Reset();
    LevelFromJson::gameDataList.clear();
    std::string tmpl = (fs::temp_directory_path() / "qh-levels-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, hence the writable data(); folder_ may
    // be set only after it succeeded.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    folder_ = tmpl;
    qh::Application::SetStreamingAssetsPath(folder_);
    // The listener captures this, so it must be removed before the fixture goes away.
    listener_ = qh::Debug::AddListener([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    // Removed first, so that lines logged while the world is reset no longer reach log_.
    qh::Debug::RemoveListener(listener_);
    qh::World::Get().Reset();
    LevelFromJson::gameDataList.clear();
    fs::remove_all(folder_);
  }

  void WriteTable(const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the
    // loader reads the whole text. A second call replaces the file's content.
    std::ofstream(folder_ / LevelFromJson::kFileName, std::ios::binary) << text;
  }
  // Creating the loader's object is what loads the table.
  void CreateLoader() { qh::CreateGameObject("LevelLoader")->AddComponent<LevelFromJson>(); }

  // Keeps only the lines that name the table's file, so unrelated log output cannot satisfy or
  // spoil a check. Tests also stream the result into their failure messages.
  std::string ErrorLines() const {
    std::string all;
    for (auto& l : log_)
      if (l.find("LevelInfo.json") != std::string::npos) all += l + "\n";
    return all;
  }

  fs::path folder_;
  std::vector<std::string> log_;
  int listener_ = 0;
};

// The floats are compared exactly, not within a tolerance: the same number must give the same
// value however the row was written.
void ExpectSameRow(const GameData& a, const GameData& b) {
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.kCutIntervalMin, b.kCutIntervalMin);
  EXPECT_EQ(a.kCutIntervalMax, b.kCutIntervalMax);
  EXPECT_EQ(a.kReadySpeed, b.kReadySpeed);
  EXPECT_EQ(a.kPlayAniRanMin, b.kPlayAniRanMin);
  EXPECT_EQ(a.kPlayAniRanMax, b.kPlayAniRanMax);
  EXPECT_EQ(a.passMoney, b.passMoney);
}

TEST_F(LevelTableTest, ShippedTableHasEveryLevelAndTheFinalStage) {
  // Replaces the temporary folder from SetUp with the source tree's own data, so this test checks
  // the real content.
  qh::Application::SetStreamingAssetsPath(fs::path(QH_TEST_SOURCE_DIR) / "content" / "data");
  CreateLoader();
  const auto& rows = LevelFromJson::gameDataList;
  // An assertion, because the loops below index rows up to 29 without looking at the size again.
  ASSERT_EQ(rows.size(), 31u) << ErrorLines();
  EXPECT_TRUE(LevelFromJson::HasFullTable());
  EXPECT_EQ(rows[0].level, "<color=#FFD54A>Level 1</color>");
  EXPECT_FLOAT_EQ(rows[0].kCutIntervalMin, 2.4f);
  EXPECT_FLOAT_EQ(rows[0].kCutIntervalMax, 5.0f);
  EXPECT_FLOAT_EQ(rows[0].kReadySpeed, 1.0f);
  EXPECT_EQ(rows[0].passMoney, 460);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    // Any other target leaves the stack empty before the level can end.
    EXPECT_EQ(rows[i].passMoney % 10, 0);
    EXPECT_GT(rows[i].passMoney, 0);
    EXPECT_GT(rows[i].kCutIntervalMin, 0.0f);
    EXPECT_LE(rows[i].kCutIntervalMin, rows[i].kCutIntervalMax);
    EXPECT_GT(rows[i].kReadySpeed, 0.0f);
  }
  // Ordinary levels only get harder; a boss is a step up from the level before it.
  for (std::size_t i = 1; i < 30; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    // Rows 4, 9, 14 and so on are bosses. The row after a boss is compared with the ordinary row
    // before it: row 5 with row 3, but row 6 with row 5. The smallest such i is 5, so i - 2 stays
    // in range. Row 30, the last, is outside this loop.
    const GameData& prev = rows[i % 5 == 0 ? i - 2 : i - 1];
    const GameData& cur = rows[i];
    // A boss must be strictly harder than the row before it, while ordinary rows may also stay
    // equal.
    if (i % 5 == 4) {
      EXPECT_LT(cur.kCutIntervalMax, rows[i - 1].kCutIntervalMax);
      EXPECT_GT(cur.kReadySpeed, rows[i - 1].kReadySpeed);
    } else {
      EXPECT_LE(cur.kCutIntervalMax, prev.kCutIntervalMax);
      EXPECT_GE(cur.kReadySpeed, prev.kReadySpeed);
    }
  }
}

TEST_F(LevelTableTest, KeyOrderExtraKeysAndQuotedNumbersGiveTheSameRow) {
  const std::vector<std::string> variants = {
      // keys in another order
      R"({"passMoney":100,"kPlayAniRanMax":3,"kReadySpeed":1,"level":"<color=#FFD54A>Level 1</color>",)"
      R"("kCutIntervalMax":5,"kPlayAniRanMin":0,"kCutIntervalMin":2.5})",
      // keys the game does not know
      R"({"note":"tutorial","level":"<color=#FFD54A>Level 1</color>","kCutIntervalMin":2.5,"kCutIntervalMax":5,)"
      R"("kReadySpeed":1,"kPlayAniRanMin":0,"kPlayAniRanMax":3,"passMoney":100,"boss":{"hp":[1,2]}})",
      // every number written as a string
      R"({"level":"<color=#FFD54A>Level 1</color>","kCutIntervalMin":"2.5","kCutIntervalMax":"5",)"
      R"("kReadySpeed":"1","kPlayAniRanMin":"0","kPlayAniRanMax":"3","passMoney":"100"})",
  };
  // The reference row comes first, so rows[0] is what the three variants are compared with.
  WriteTable(std::string("[") + kPlainRow + "," + variants[0] + "," + variants[1] + "," + variants[2] + "]");
  CreateLoader();
  const auto& rows = LevelFromJson::gameDataList;
  ASSERT_EQ(rows.size(), 4u) << ErrorLines();
  EXPECT_EQ(rows[0].passMoney, 100);
  EXPECT_FLOAT_EQ(rows[0].kCutIntervalMin, 2.5f);
  EXPECT_EQ(rows[0].kPlayAniRanMax, 3);
  // Row i is variants[i - 1], so a trace of "variant 2" points to the row with unknown keys.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE("variant " + std::to_string(i));
    ExpectSameRow(rows[i], rows[0]);
  }
  // Unknown keys and quoted numbers are accepted silently, not merely survived with an error line.
  EXPECT_EQ(ErrorLines(), "");
}

TEST_F(LevelTableTest, OddButLegalValuesAreStoredUnchanged) {
  // No range checks: a minimum above the maximum, a zero speed and target, a negative
  // interval and a title that is a number all go into the table as written.
  WriteTable(R"([{"level":7,"kCutIntervalMin":-1,"kCutIntervalMax":-2.5,"kReadySpeed":0,)"
             R"("kPlayAniRanMin":"-3","kPlayAniRanMax":2147483647,"passMoney":0},)" +
             Row(1000009) + "," + Row(-2147483647 - 1) + "]");
  CreateLoader();
  ASSERT_EQ(LevelFromJson::gameDataList.size(), 3u) << ErrorLines();
  // A piece is worth 10 and the division drops the rest: 1000009 / 10 = 100000 pieces, exactly the
  // limit. One more coin makes 100001, which the fault test below expects to be refused.
  EXPECT_EQ(LevelFromJson::gameDataList[1].passMoney, 1000009) << "the largest stack, 100000 pieces";
  // Written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
  EXPECT_EQ(LevelFromJson::gameDataList[2].passMoney, -2147483647 - 1) << "a negative target builds no stack";
  const GameData& r = LevelFromJson::gameDataList[0];
  // The title was the bare number 7 in the file and is stored as its text.
  EXPECT_EQ(r.level, "7");
  EXPECT_FLOAT_EQ(r.kCutIntervalMin, -1.0f);
  EXPECT_FLOAT_EQ(r.kCutIntervalMax, -2.5f);
  EXPECT_EQ(r.kReadySpeed, 0.0f);
  EXPECT_EQ(r.kPlayAniRanMin, -3);
  EXPECT_EQ(r.kPlayAniRanMax, 2147483647);
  EXPECT_EQ(r.passMoney, 0);
}

// Each fault stops the load at its element, keeps the rows before it and names where.
TEST_F(LevelTableTest, AFaultStopsAtItsElementAndKeepsTheRowsBefore) {
  // One broken table: the text, how many rows must survive and what the log must say about the
  // fault.
  struct Case {
    const char* name;
    std::string text;
    std::size_t rowsKept;
    std::vector<std::string> logged;  // parts the error line must hold
  };
  const std::string three = Row(100) + "," + Row(110) + "," + Row(120);
  // Cuts a key with its value out of a row made by Row. The value is taken to end at the next
  // comma or brace, so it must contain neither. Removing the last key, passMoney, leaves
  // "kPlayAniRanMax":4,} and the final step takes away that comma, so the row stays valid JSON and
  // lacks just the key.
  auto drop = [](std::string row, const std::string& key) {
    auto at = row.find("\"" + key + "\"");
    auto end = row.find_first_of(",}", row.find(':', at));
    if (row[end] == ',') ++end;
    row.erase(at, end - at);
    if (row[row.size() - 2] == ',') row.erase(row.size() - 2, 1);
    return row;
  };
  // Puts the value in as raw JSON text, from the colon to the next comma or brace. A string
  // therefore needs its own quotes, while null or an array goes in bare.
  auto with = [](std::string row, const std::string& key, const std::string& value) {
    auto at = row.find(':', row.find("\"" + key + "\"")) + 1;
    auto end = row.find_first_of(",}", at);
    return row.replace(at, end - at, value);
  };
  // Properly closed brackets, so the depth is the only unusual thing about the value. A reader
  // that recursed once per level without a limit could run out of stack here.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  // 1,048,576 nines, to check that a huge value is not copied into the log.
  const std::string huge(1 << 20, '9');
  const std::vector<Case> cases = {
      {"missing passMoney at 3", "[" + three + "," + drop(Row(130), "passMoney") + "," + Row(140) + "]", 3,
       {"element 3", "\"passMoney\"", "missing"}},
      {"missing passMoney at 0", "[" + drop(Row(130), "passMoney") + "," + three + "]", 0,
       {"element 0", "\"passMoney\""}},
      {"missing level", "[" + Row(100) + "," + drop(Row(130), "level") + "]", 1, {"element 1", "\"level\""}},
      {"speed not a number", "[" + three + "," + with(Row(130), "kReadySpeed", "\"fast\"") + "]", 3,
       {"element 3", "\"kReadySpeed\"", "fast"}},
      {"target not an integer", "[" + Row(100) + "," + with(Row(130), "passMoney", "\"1,000\"") + "]", 1,
       {"element 1", "\"passMoney\""}},
      {"target beyond 32 bits", "[" + with(Row(130), "passMoney", "3000000000") + "]", 0,
       {"element 0", "\"passMoney\"", "3000000000"}},
      {"fraction where an integer goes", "[" + Row(100) + "," + with(Row(130), "kPlayAniRanMax", "2.5") + "]", 1,
       {"element 1", "\"kPlayAniRanMax\""}},
      {"null value", "[" + Row(100) + "," + with(Row(130), "kCutIntervalMin", "null") + "]", 1,
       {"element 1", "\"kCutIntervalMin\""}},
      {"a stack too big to build", "[" + Row(100) + "," + with(Row(130), "passMoney", "2147483647") + "]", 1,
       {"element 1", "\"passMoney\"", "214748364 pieces, more than 100000"}},
      {"one piece past the largest stack", "[" + with(Row(130), "passMoney", "1000010") + "]", 0,
       {"element 0", "\"passMoney\"", "100001 pieces"}},
      {"a value nested 50,000 arrays deep", "[" + Row(100) + "," + with(Row(130), "kReadySpeed", deep) + "]", 1,
       {"element 1", "\"kReadySpeed\"", "[[[[", "..."}},
      {"a megabyte of text where a number goes", "[" + with(Row(130), "kCutIntervalMax", "\"" + huge + "\"") + "]", 0,
       {"element 0", "\"kCutIntervalMax\"", "\"9999", "..."}},
      {"element not an object", "[" + three + ",[1,2]," + Row(140) + "]", 3, {"element 3", "not an object"}},
      {"an element nested 50,000 arrays deep", "[" + Row(100) + "," + deep + "]", 1, {"element 1", "not an object"}},
      {"top level not an array", "{\"rows\":[" + Row(100) + "]}", 0, {"not an array"}},
      {"not JSON", "[" + Row(100) + "," + Row(110), 0, {"not JSON"}},
      {"empty file", "", 0, {"LevelInfo.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list and the log still hold the previous case, and a loader appends to both.
    LevelFromJson::gameDataList.clear();
    log_.clear();
    WriteTable(c.text);
    CreateLoader();
    ASSERT_EQ(LevelFromJson::gameDataList.size(), c.rowsKept) << ErrorLines();
    // Works for every case because the rows before the fault start at 100 and rise by 10: three
    // kept rows are 100, 110 and 120.
    for (std::size_t i = 0; i < c.rowsKept; ++i) EXPECT_EQ(LevelFromJson::gameDataList[i].passMoney, 100 + 10 * int(i));
    const std::string errors = ErrorLines();
    for (const std::string& part : c.logged) EXPECT_NE(errors.find(part), std::string::npos) << part << " in " << errors;
    // The limit covers all the lines of the case together, including the file's name.
    EXPECT_LT(errors.size(), 400u) << "a bad value is shown shortened, never whole";
  }
}

TEST_F(LevelTableTest, EveryLoaderAppendsTheTableAgain) {
  std::string text = "[";
  // Thirty-one different targets, 100 to 400, so a row out of place would show.
  for (int i = 0; i < 31; ++i) text += (i ? "," : "") + Row(100 + 10 * i);
  WriteTable(text + "]");
  CreateLoader();
  ASSERT_EQ(LevelFromJson::gameDataList.size(), 31u) << ErrorLines();
  qh::World::Get().Reset();  // a scene change: the list outlives it
  CreateLoader();
  ASSERT_EQ(LevelFromJson::gameDataList.size(), 62u);
  // The second load must follow the first in the same order: row i again at i + 31.
  for (std::size_t i = 0; i < 31; ++i) {
    EXPECT_EQ(LevelFromJson::gameDataList[i].passMoney, 100 + 10 * int(i));
    ExpectSameRow(LevelFromJson::gameDataList[i + 31], LevelFromJson::gameDataList[i]);
  }
}

TEST_F(LevelTableTest, MissingFileLogsAndLeavesTheTableAlone) {
  // A row that was there before, to show that a failed load neither clears the list nor adds to
  // it.
  LevelFromJson::gameDataList.push_back(GameData{});
  CreateLoader();
  EXPECT_EQ(LevelFromJson::gameDataList.size(), 1u);
  const std::string errors = ErrorLines();
  EXPECT_NE(errors.find("missing"), std::string::npos) << errors;
  EXPECT_NE(errors.find((folder_ / "LevelInfo.json").string()), std::string::npos) << errors;

  std::string error;
  // A failed read returns an empty text and puts the reason, with the file's name, into the
  // optional second argument.
  EXPECT_EQ(LevelFromJson::LoadFile("nothing/here.json", &error), "");
  EXPECT_NE(error.find("here.json"), std::string::npos);

  // A pipe where the table should be has no writer; the read must not wait for one.
  ASSERT_EQ(mkfifo((folder_ / "LevelInfo.json").c_str(), 0600), 0);
  // Otherwise the line about the missing file would satisfy the last check.
  log_.clear();
  CreateLoader();
  EXPECT_EQ(LevelFromJson::gameDataList.size(), 1u);
  EXPECT_NE(ErrorLines(), "");
}

TEST_F(LevelTableTest, LoadFileReturnsTheWholeText) {
  // Larger than any stream buffer, with bytes a text-mode read could mangle.
  std::string text(200000, 'x');
  // The zero byte would cut the text off at 10 characters if it passed through a C string on the
  // way.
  text[10] = '\0';
  text[20] = '\r';
  text += "\n\xE6\xB1\x89";
  std::ofstream(folder_ / "blob.txt", std::ios::binary) << text;
  // Strings compare by length and content, so all 200,004 bytes must come back.
  EXPECT_EQ(LevelFromJson::LoadFile("blob.txt"), text);
}

TEST_F(LevelTableTest, ShortTableIsReportedBeforePlay) {
  std::string text = "[";
  for (int i = 0; i < 12; ++i) text += (i ? "," : "") + Row(100);
  WriteTable(text + "]");
  CreateLoader();
  std::string message;
  // The message must give both numbers, the rows found and the rows needed.
  EXPECT_FALSE(LevelFromJson::HasFullTable(&message));
  EXPECT_NE(message.find("12"), std::string::npos) << message;
  EXPECT_NE(message.find("31"), std::string::npos) << message;
  // Twelve rows read three times make 36 in the list, but no load gave a whole table.
  CreateLoader();
  CreateLoader();
  ASSERT_EQ(LevelFromJson::gameDataList.size(), 36u);
  EXPECT_FALSE(LevelFromJson::HasFullTable(&message));
  text = "[";
  for (int i = 0; i < 31; ++i) text += (i ? "," : "") + Row(100);
  WriteTable(text + "]");
  // The list now holds 36 + 31 = 67 rows, and the table counts as full because this load alone
  // brought 31. The size of the list is not what decides.
  CreateLoader();
  EXPECT_TRUE(LevelFromJson::HasFullTable(&message));
}

TEST_F(LevelTableTest, StreamingAssetsAddressOnDesktop) {
  // On desktop the address is a plain path, the folder and the name joined by a slash, with no
  // scheme in front.
  EXPECT_EQ(LevelFromJson::getTextForStreamingAssets("LevelInfo.json"), folder_.string() + "/LevelInfo.json");
}

}  // namespace
