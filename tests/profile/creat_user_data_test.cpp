// The seeding tool posting to a reply server and to the real leaderboard service on
// 127.0.0.1: its tables, the ranges and order of its draws, and what one frame, a held
// key and a service that is down do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/net/http.h"
#include "engine/prefs/player_prefs.h"
#include "game/pending_high_scores.h"
#include "leaderboard/lb_fixture.h"
#include "profile/creat_user_data.h"
#include "profile/name_rule.h"

namespace lbtest {
namespace {

// The code that stands in the path of each add request; ParseAdd expects it there.
const std::string kPrivate = LeaderBoardManager::kDefaultPrivateCode;

// One add request as the reply server received it. The name is left escaped, so tests compare it
// with the escaped form of a table name.
struct Post {
  std::string name;  // as sent, escaped
  int score = 0;
  int country = 0;
};

// "/lb/CODE/add/NAME/SCORE/COUNTRY" into its parts.
Post ParseAdd(const std::string& target) {
  // After the head, the two slashes split the rest. For Tom/250/7 they are at 3 and 7: the name is
  // the first 3 characters, the score the 3 from position 4, and the country what follows position
  // 7. This relies on an escaped name holding no slash.
  const std::string head = "/lb/" + kPrivate + "/add/";
  EXPECT_EQ(target.rfind(head, 0), 0u) << target;
  const std::string rest = target.substr(head.size());
  const size_t a = rest.find('/'), b = rest.find('/', a + 1);
  return Post{rest.substr(0, a), std::stoi(rest.substr(a + 1, b - a - 1)), std::stoi(rest.substr(b + 1))};
}

class SeedingTool : public LeaderboardTest {
 protected:
  void SetUp() override {
    LeaderboardTest::SetUp();
    // Input is shared by the whole program, so keys left from an earlier test are cleared before
    // the tool runs its first frame.
    qh::Input::Reset();
    qh::GameObject* o = qh::CreateGameObject("CreatUserData");
    tool_ = o->AddComponent<CreatUserData>();
    Frames(1);  // its Start fills the tables
  }
  void TearDown() override {
    // One test opens a store inside the test's folder; it is closed before the base fixture tears
    // down its own part. The other tests come through here without having opened one.
    qh::PlayerPrefs::Close();
    LeaderboardTest::TearDown();
  }
  // Keys going down together in the next frame, then a frame for the replies.
  void Press(std::initializer_list<qh::KeyCode> keys) {
    // Only key-down events are sent and no release, so each call counts as a new press.
    for (qh::KeyCode k : keys) qh::Input::KeyPressed(k);
    Frames(2);
  }
  // The tool's own log lines, in order.
  std::vector<std::string> ToolLog() const {
    // Picks the tool's lines out by how they begin, as the log also holds the leaderboard's own
    // messages. A Space post leaves five lines and a Z post four, since only Space logs the length
    // of its table.
    std::vector<std::string> out;
    for (const std::string& l : log_)
      if (l.rfind("chinaNameArray", 0) == 0 || l.rfind("random", 0) == 0 || l.rfind("other", 0) == 0 ||
          l == "数据提交成功")
        out.push_back(l);
    return out;
  }

  CreatUserData* tool_ = nullptr;
};

TEST_F(SeedingTool, TablesHoldFiftyChineseAndSixtyEnglishLegalNames) {
  const auto& china = CreatUserData::ChinaNameTable();
  const auto& english = CreatUserData::EnglishNameTable();
  ASSERT_EQ(china.size(), 50u);
  ASSERT_EQ(english.size(), 60u);
  // As many distinct names as entries, so no Chinese name is repeated. The English table is
  // allowed two names that occur twice, which makes 58 distinct names among its 60.
  EXPECT_EQ(std::set<std::string>(china.begin(), china.end()).size(), 50u);
  std::map<std::string, int> seen;
  for (const std::string& n : english) ++seen[n];
  int twice = 0;
  for (const auto& [name, count] : seen) {
    EXPECT_LE(count, 2) << name;
    twice += count == 2;
  }
  EXPECT_EQ(twice, 2);
  for (const std::string& n : china) {
    EXPECT_TRUE(IsLegalPlayerName(n)) << n;
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so a single ASCII letter, digit
    // or space would show here. The cast is needed because char may be signed.
    EXPECT_FALSE(std::any_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) << n;
  }
  for (const std::string& n : english) {
    EXPECT_TRUE(IsLegalPlayerName(n)) << n;
    // Names made of plain letters come through URL escaping unchanged, which is why the other
    // tests look for English names in the requests without escaping them.
    EXPECT_TRUE(std::all_of(n.begin(), n.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        << n;
  }
}

TEST_F(SeedingTool, EveryPostStaysInItsRanges) {
  ReplyServer stub;
  stub.Serve(200, "OK");
  LeaderBoardManager::url = stub.url();
  std::set<std::string> china, english;
  for (const std::string& n : CreatUserData::ChinaNameTable()) china.insert(qh::Http::EscapeURL(n));
  for (const std::string& n : CreatUserData::EnglishNameTable()) english.insert(n);
  constexpr int kPresses = 300;
  for (int i = 0; i < kPresses; ++i) Press({qh::KeyCode::Space});
  std::vector<std::string> spaceTargets = stub.targets();
  // One request for each press. It is an ASSERT because the second half of the test finds the Z
  // posts by their position after these.
  ASSERT_EQ(spaceTargets.size(), static_cast<size_t>(kPresses)) << Log();
  std::set<int> scores;
  for (const std::string& t : spaceTargets) {
    const Post p = ParseAdd(t);
    EXPECT_TRUE(china.count(p.name)) << t;
    EXPECT_EQ(p.country, 1) << t;
    EXPECT_EQ(p.score % 10, 0) << t;
    EXPECT_GE(p.score, 100) << t;
    // Scores are a draw from 10 up to but not including 500, times ten, so they run from 100 to
    // 4990. For Z the draw stops below 100, which gives 990 at most.
    EXPECT_LE(p.score, 4990) << t;
    scores.insert(p.score);
  }
  // About a fifth of the possible scores lie above 4000, so 300 draws without one of them are
  // practically impossible.
  EXPECT_GT(*scores.rbegin(), 4000);  // the draw reaches the top of its range
  for (int i = 0; i < kPresses; ++i) Press({qh::KeyCode::Z});
  std::vector<std::string> all = stub.targets();
  ASSERT_EQ(all.size(), static_cast<size_t>(2 * kPresses)) << Log();
  std::set<int> countries;
  // The server keeps all requests it has received, so the Z posts start after the Space posts.
  for (size_t i = kPresses; i < all.size(); ++i) {
    const Post p = ParseAdd(all[i]);
    EXPECT_TRUE(english.count(p.name)) << all[i];
    EXPECT_EQ(p.score % 10, 0) << all[i];
    EXPECT_GE(p.score, 100) << all[i];
    EXPECT_LE(p.score, 990) << all[i];
    EXPECT_GE(p.country, 0) << all[i];
    EXPECT_LT(p.country, CreatUserData::kFlagCount) << all[i];  // every seeded player has a flag
    countries.insert(p.country);
  }
  // With 66 countries, 300 draws are expected to hit about 65 of them. 50 leaves plenty of room
  // and still shows that the draw covers the range.
  EXPECT_GT(countries.size(), 50u);
}

TEST_F(SeedingTool, DrawsScoreThenCountryThenNameAndLogsInThatOrder) {
  StartService();
  // Seeded right before the presses, so that nothing drawn during start-up shifts the sequence.
  qh::Random::SeedAll(77);
  Press({qh::KeyCode::Space});
  Press({qh::KeyCode::Z});

  // The same sequence, replayed by hand.
  qh::Random::SeedAll(77);
  // A copy of the play source, drawn from here in the same order as the tool draws. Space takes
  // two numbers, since its country is fixed at 1, and Z takes three. One draw more, or two
  // swapped, changes every value after it, so a change to the tool's draws has to be made here
  // too.
  qh::RandomSource r = qh::Random::Play();
  const int spaceScore = r.Range(10, 500) * 10;
  const std::string& spaceName = CreatUserData::ChinaNameTable()[r.Range(0, 50)];
  const int zScore = r.Range(10, 100) * 10;
  const int zCountry = r.Range(0, 66);
  const std::string& zName = CreatUserData::EnglishNameTable()[r.Range(0, 60)];
  const std::vector<std::string> expected = {
      "chinaNameArray.Length: 50",
      "randomScore：" + std::to_string(spaceScore),
      "otherCoutryindex：1",
      "randomName：" + spaceName,
      "数据提交成功",
      "randomScore：" + std::to_string(zScore),
      "otherCoutryindex：" + std::to_string(zCountry),
      "randomName：" + zName,
      "数据提交成功",
  };
  EXPECT_EQ(ToolLog(), expected);
  std::map<std::string, qh::lb::Entry> board;
  for (const auto& e : Board()) board[e.name] = e;
  ASSERT_TRUE(board.count(spaceName)) << Log();
  EXPECT_EQ(board[spaceName].score, spaceScore);
  // The country number travels in the field the board calls seconds.
  EXPECT_EQ(board[spaceName].seconds, 1);
  ASSERT_TRUE(board.count(zName)) << Log();
  EXPECT_EQ(board[zName].score, zScore);
  EXPECT_EQ(board[zName].seconds, zCountry);
  EXPECT_TRUE(Logged("Leaderboard add: OK"));
}

TEST_F(SeedingTool, SpaceAndZInOneFrameSendTwoAddsSpaceFirstEachWithItsOwnRecord) {
  ReplyServer stub;
  stub.Serve(200, "OK");
  LeaderBoardManager::url = stub.url();
  // Z is given first on purpose, to show that the order of the key events does not decide which
  // post goes first.
  Press({qh::KeyCode::Z, qh::KeyCode::Space});
  std::vector<std::string> tool = ToolLog();
  ASSERT_EQ(tool.size(), 9u) << Log();
  EXPECT_EQ(tool[0], "chinaNameArray.Length: 50");  // Space goes first whatever the key order
  EXPECT_EQ(tool[2], "otherCoutryindex：1");
  // The label is cut off by its length in bytes, taken from the literal itself, because its
  // full-width colon is 3 bytes long in UTF-8.
  const std::string spaceName = tool[3].substr(std::string("randomName：").size());
  const std::string zName = tool[7].substr(std::string("randomName：").size());
  std::vector<std::string> targets = stub.targets();
  ASSERT_EQ(targets.size(), 2u);
  // Looked up by name and not by position, so the check does not depend on which of the two
  // requests reached the server first.
  std::map<std::string, Post> byName;
  for (const std::string& t : targets) {
    Post p = ParseAdd(t);
    byName[p.name] = p;
  }
  // Must come before the lookups below, as operator[] would quietly insert an empty record for a
  // missing name.
  ASSERT_TRUE(byName.count(qh::Http::EscapeURL(spaceName))) << targets[0] << " " << targets[1];
  ASSERT_TRUE(byName.count(zName)) << targets[0] << " " << targets[1];
  EXPECT_EQ(byName[qh::Http::EscapeURL(spaceName)].country, 1);
  EXPECT_EQ(std::to_string(byName[qh::Http::EscapeURL(spaceName)].score), tool[1].substr(std::string("randomScore：").size()));
  EXPECT_EQ(std::to_string(byName[zName].score), tool[5].substr(std::string("randomScore：").size()));
  EXPECT_EQ(std::to_string(byName[zName].country), tool[6].substr(std::string("otherCoutryindex：").size()));
}

TEST_F(SeedingTool, AHeldKeyPostsOnceAndANewPressPostsAgain) {
  ReplyServer stub;
  stub.Serve(200, "OK");
  LeaderBoardManager::url = stub.url();
  // Sent directly and not through Press, so that this single key-down is followed by many frames.
  // A tool that asked whether the key is down would post in each of them.
  qh::Input::KeyPressed(qh::KeyCode::Space);
  Frames(30);  // held: no further key-down events come
  EXPECT_EQ(stub.targets().size(), 1u);
  Press({qh::KeyCode::Space});
  EXPECT_EQ(stub.targets().size(), 2u);
}

TEST_F(SeedingTool, PostsWhileTheServiceIsDownAreLoggedAndLostAndLeaveThePlayersOwnAddAlone) {
  ASSERT_TRUE(qh::PlayerPrefs::Open(dir_ / "prefs.db"));
  // A port nothing listens on.
  int port = 0;
  {
    ReplyServer gone;
    // The server's port is noted before the block ends and the server goes away, which avoids a
    // fixed number that some other program might be using.
    port = gone.port();
  }
  LeaderBoardManager::url = "http://127.0.0.1:" + std::to_string(port) + "/lb/";
  // The player's own add goes through the pending store, so its failure leaves one entry there.
  // The tool's posts must neither join it nor push it out.
  PendingHighScores::Submit(*host_, UserData("Own", 4321, 7));
  Frames(2);
  ASSERT_EQ(PendingHighScores::Pending().size(), 1u) << Log();
  // Cleared so that the failure looked for at the end comes from the tool's posts and not from the
  // player's add.
  log_.clear();
  // More posts than the pending store keeps.
  for (size_t i = 0; i < PendingHighScores::kMaxPending + 10; ++i) Press({qh::KeyCode::Space, qh::KeyCode::Z});
  std::vector<PendingHighScores::Entry> pending = PendingHighScores::Pending();
  // The loop sent twice as many posts as it has rounds, well over the store's limit. Had they been
  // stored, there would be more than this one entry, or the player's would have been displaced.
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].user.userName, "Own");
  EXPECT_EQ(pending[0].user.score, 4321);
  EXPECT_TRUE(Logged("Leaderboard add failed"));
  EXPECT_TRUE(Logged("数据提交成功"));
}

}  // namespace
}  // namespace lbtest
