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

TEST(RankIndex, KeepsTheRankingRuleThroughRaises) {
  RankIndex index;
  index.Put(At("Bea", 100, 1));
  index.Put(At("Cal", 100, 2));
  index.Put(At("Dan", 100, 3));
  index.Put(At("Eve", 50, 4));
  EXPECT_EQ(Names(index), (std::vector<std::string>{"Bea", "Cal", "Dan", "Eve"}));

  EXPECT_TRUE(index.Put(At("Eve", 100, 5)));    // Eve reaches 100 last
  EXPECT_FALSE(index.Put(At("Eve", 10, 4)));    // an older state of a name is ignored
  EXPECT_FALSE(index.Put(At("Cal", 100, 2)));   // and so is the same one again
  // Services draw their places in the order of reaching before they commit, so a
  // higher score may come with an earlier place than the one it raises.
  EXPECT_TRUE(index.Put(At("Dan", 120, 0)));
  EXPECT_FALSE(index.Put(At("Dan", 100, 3)));
  EXPECT_TRUE(index.Put(At("Top", 101, 6)));
  EXPECT_EQ(Names(index), (std::vector<std::string>{"Dan", "Top", "Bea", "Cal", "Eve"}));
  EXPECT_EQ(index.Render(), Reference(index.List()));
  for (auto [name, rank] : {std::pair{"Dan", 1}, {"Cal", 4}, {"Eve", 5}, {"nobody", 0}})
    EXPECT_EQ(index.RankOf(name), static_cast<std::size_t>(rank)) << name;
  index.Clear();
  EXPECT_EQ(index.Render(), R"({"dreamlo":{"leaderboard":null}})");
}

// A full index takes what a full board would: a newcomer above the lowest pushes it
// out, one at or below it (an equal score reached later ranks below) is turned away.
TEST(RankIndex, FullIndexTakesOnlyWhatWouldMakeTheBoard) {
  RankIndex index;
  index.set_capacity(3);
  for (auto r : {At("A", 30, 1), At("B", 20, 2), At("C", 10, 3)}) EXPECT_TRUE(index.Put(r));
  struct Case {
    RankedEntry put;
    bool taken;
    std::vector<std::string> names;
  } cases[] = {
      {At("D", 10, 4), false, {"A", "B", "C"}},   // equal to the lowest, reached later
      {At("D", 5, 5), false, {"A", "B", "C"}},
      {At("D", 11, 6), true, {"A", "B", "D"}},    // C goes
      {At("B", 40, 7), true, {"B", "A", "D"}},    // a raise pushes nobody out
      {At("C", 10, 8), false, {"B", "A", "D"}},   // a name pushed out comes back only as a newcomer
      {At("C", 12, 9), true, {"B", "A", "C"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.Put(c.put), c.taken) << c.put.entry.name << " " << c.put.entry.score;
    EXPECT_EQ(Names(index), c.names) << c.put.entry.name << " " << c.put.entry.score;
  }
}

TEST(RankIndex, MatchesABoardReadFromTheStoreAsFarAsItsCapacityGoes) {
  RankIndex index;
  index.set_capacity(2);
  index.Put(At("A", 30, 1));
  index.Put(At("B", 20, 2));
  std::vector<RankedEntry> store = {At("A", 30, 1), At("B", 20, 2), At("C", 10, 3)};  // not trimmed yet
  EXPECT_TRUE(index.Matches(store));
  store[1].entry.seconds = 7;  // any field differing
  EXPECT_FALSE(index.Matches(store));
  store[1] = At("B", 20, 9);   // or the order of reaching
  EXPECT_FALSE(index.Matches(store));
  EXPECT_FALSE(index.Matches({At("A", 30, 1)}));
}

RankedEntry From(const char* name, std::int32_t score, std::int32_t country, std::int64_t reached) {
  RankedEntry r = At(name, score, reached);
  r.entry.seconds = country;
  return r;
}

TEST(SpanBoard, CountryBoardsFollowRaisesMovesAndAFullBoard) {
  SpanBoard board;
  board.set_capacity(3);
  std::vector<std::int32_t> touched;
  board.Put(From("Ann", 300, 7, 1), std::make_shared<const std::string>(RenderEntryJson(From("Ann", 300, 7, 1).entry)),
            &touched);
  EXPECT_EQ(touched, (std::vector<std::int32_t>{7}));
  board.Put(From("Bob", 200, 3, 2));
  board.Put(From("Cid", 100, 7, 3));
  ASSERT_NE(board.country(7), nullptr);
  EXPECT_EQ(Names(*board.country(7)), (std::vector<std::string>{"Ann", "Cid"}));
  EXPECT_EQ(board.country(12), nullptr);

  // Raised under another flag: it moves.
  touched.clear();
  const RankedEntry moved = From("Cid", 400, 3, 4);
  EXPECT_TRUE(board.Put(moved, std::make_shared<const std::string>(RenderEntryJson(moved.entry)), &touched));
  EXPECT_EQ(touched, (std::vector<std::int32_t>{3, 7}));
  EXPECT_EQ(Names(*board.country(7)), (std::vector<std::string>{"Ann"}));
  EXPECT_EQ(Names(*board.country(3)), (std::vector<std::string>{"Cid", "Bob"}));
  EXPECT_EQ(board.country(3)->RankOf("Bob"), 2u);
  EXPECT_EQ(board.country(3)->Render(), Reference(board.country(3)->List()));

  // Full: a newcomer pushes the lowest (Bob) off its country's board too.
  touched.clear();
  const RankedEntry newcomer = From("Dee", 250, 9, 5);
  EXPECT_TRUE(board.Put(newcomer, std::make_shared<const std::string>(RenderEntryJson(newcomer.entry)), &touched));
  EXPECT_EQ(touched, (std::vector<std::int32_t>{9, 3}));
  EXPECT_EQ(Names(board.all()), (std::vector<std::string>{"Cid", "Ann", "Dee"}));
  EXPECT_EQ(Names(*board.country(3)), (std::vector<std::string>{"Cid"}));
  EXPECT_FALSE(board.Put(From("Eve", 10, 9, 6)));  // below the lowest of a full board
  EXPECT_EQ(Names(*board.country(9)), (std::vector<std::string>{"Dee"}));
}

}  // namespace
}  // namespace qh::lb
