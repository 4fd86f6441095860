// The board kept in memory entry by entry: its reply must be byte for byte the
// document a JSON library writes for the same board, and its order the ranking rule.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/leaderboard/protocol.h"
#include "services/leaderboard/rank_index.h"
#include "services/leaderboard/span_board.h"

namespace qh::lb {
namespace {

// The reply as one document, the way a client would expect it.
std::string Reference(const std::vector<Entry>& entries) {
  using Json = nlohmann::ordered_json;
  Json doc;
  if (entries.empty()) {
    doc["dreamlo"]["leaderboard"] = nullptr;
  } else {
    Json list = Json::array();
    for (const Entry& e : entries)
      list.push_back(Json{{"name", e.name},
                          {"score", std::to_string(e.score)},
                          {"seconds", std::to_string(e.seconds)},
                          {"text", e.text},
                          {"date", FormatDate(e.date)}});
    doc["dreamlo"]["leaderboard"]["entry"] = entries.size() == 1 ? list[0] : list;
  }
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

RankedEntry At(const char* name, std::int32_t score, std::int64_t reached) {
  RankedEntry r;
  r.entry.name = name;
  r.entry.score = score;
  r.reached = reached;
  return r;
}

std::vector<std::string> Names(const RankIndex& index) {
  std::vector<std::string> names;
  for (const Entry& e : index.List()) names.push_back(e.name);
  return names;
}

TEST(RankIndex, ReplyIsWhatAJsonLibraryWritesForTheSameBoard) {
  const std::vector<Entry> tricky = {
      {"李小龙", 900, 7, "", 1700000000},
      {"quote\" back\\slash /", 800, 0, "tab\there", 0},
      {"😀 emoji", -5, 65, "line\nbreak", 86399},
      {"bad utf8 \xFF kept apart", 2147483647, -2147483647 - 1, "\xC0\xAF", 951782400},
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
  } cases[] = {
      {"empty board", {}},
      {"one entry, an object", {tricky[0]}},
      {"two entries, an array", {tricky[0], tricky[1]}},
      {"escapes, emoji, limits, broken bytes", tricky},
  };
  for (const auto& c : cases) {
    RankIndex index;
    std::int64_t reached = 0;
    for (const Entry& e : c.entries) index.Put({e, ++reached});
    std::vector<Entry> ranked = index.List();
    EXPECT_EQ(index.Render(), Reference(ranked)) << c.what;
    EXPECT_TRUE(nlohmann::json::accept(index.Render())) << c.what;
  }
}

TEST(RankIndex, KeepsTheRankingRuleThroughRaisesRemovalsAndTrims) {
  RankIndex index;
  index.Put(At("Bea", 100, 1));
  index.Put(At("Cal", 100, 2));
  index.Put(At("Dan", 100, 3));
  index.Put(At("Eve", 50, 4));
  EXPECT_EQ(Names(index), (std::vector<std::string>{"Bea", "Cal", "Dan", "Eve"}));

  EXPECT_TRUE(index.Put(At("Eve", 100, 5)));    // Eve reaches 100 last
  EXPECT_FALSE(index.Put(At("Eve", 10, 4)));    // an older state of a name is ignored
  EXPECT_FALSE(index.Put(At("Cal", 100, 2)));   // and so is the same one again
  EXPECT_TRUE(index.Put(At("Top", 101, 6)));
  EXPECT_EQ(Names(index), (std::vector<std::string>{"Top", "Bea", "Cal", "Dan", "Eve"}));
  EXPECT_EQ(index.latest_reached(), 6);

  EXPECT_EQ(index.RankOf("Top"), 1u);
  EXPECT_EQ(index.RankOf("Eve"), 5u);
  EXPECT_EQ(index.RankOf("nobody"), 0u);

  index.Remove("Cal");
  index.Remove("nobody");
  EXPECT_EQ(Names(index), (std::vector<std::string>{"Top", "Bea", "Dan", "Eve"}));
  EXPECT_EQ(index.RankOf("Eve"), 4u);
  EXPECT_EQ(index.Render(), Reference(index.List()));
  index.Clear();
  EXPECT_EQ(index.Render(), R"({"dreamlo":{"leaderboard":null}})");
}

RankedEntry From(const char* name, std::int32_t score, std::int32_t country, std::int64_t reached) {
  RankedEntry r = At(name, score, reached);
  r.entry.seconds = country;
  return r;
}

TEST(SpanBoard, CountryBoardsFollowRaisesMovesAndTrims) {
  SpanBoard board;
  board.Put(From("Ann", 300, 7, 1));
  board.Put(From("Bob", 200, 3, 2));
  board.Put(From("Cid", 100, 7, 3));
  ASSERT_NE(board.country(7), nullptr);
  EXPECT_EQ(Names(*board.country(7)), (std::vector<std::string>{"Ann", "Cid"}));
  EXPECT_EQ(board.country(12), nullptr);

  board.Put(From("Cid", 400, 3, 4));  // raised under another flag: moves
  EXPECT_EQ(Names(*board.country(7)), (std::vector<std::string>{"Ann"}));
  EXPECT_EQ(Names(*board.country(3)), (std::vector<std::string>{"Cid", "Bob"}));
  EXPECT_EQ(board.country(3)->RankOf("Bob"), 2u);
  EXPECT_EQ(board.country(3)->Render(), Reference(board.country(3)->List()));

  EXPECT_EQ(board.TrimTo(1), (std::vector<std::int32_t>{3, 7}));  // Bob, then Ann
  EXPECT_EQ(Names(board.all()), (std::vector<std::string>{"Cid"}));
  EXPECT_EQ(board.country(7), nullptr);  // a country with nobody left has no board
  EXPECT_TRUE(board.TrimTo(0).empty());  // no limit
  EXPECT_EQ(board.Remove("Cid"), std::optional<std::int32_t>(3));
  EXPECT_EQ(board.Remove("Cid"), std::nullopt);
  EXPECT_EQ(board.size(), 0u);
}

}  // namespace
}  // namespace qh::lb
