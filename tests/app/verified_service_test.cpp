// The leaderboard service's verified add over real HTTP on 127.0.0.1, checked by the real
// quickhands executable: a replay the game reproduces is stored and listed as verified; a
// forged or damaged one is refused with its reason and nothing is stored; a replay counts
// for one name; the operator can take verified scores only.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/replay/replay_format.h"
#include "game/game_replays.h"
#include "harness_folder.h"
#include "services/leaderboard/server.h"

namespace {

namespace fs = std::filesystem;
using qh::replay::Decode;
using qh::replay::Encode;

// Each test starts with a real replay, recorded by running the game headless, and a service on a
// board folder under dir_. Start may be called again at any time: the folder stays, so whatever a
// later service reports must have come from disk. Post and Board build a client from the current
// port on each call, so they keep working across restarts.
class VerifiedServiceTest : public qh::test::HarnessFolderTest {
 protected:
  void SetUp() override {
    HarnessFolderTest::SetUp();
    const fs::path input = Write("game.txt", "0.5 touch-down 270 700\n0.6 touch-up\n1.0 touch-down 270 700\n");
    const fs::path file = dir_ / "game.qhr";
    ASSERT_EQ(Run("--headless --seconds 10 --scene 02_AdultMode --seed 4 --input " + input.string() +
                  " --replay-out " + file.string()),
              0);
    replay_ = Read(file);
    const auto decoded = Decode(replay_);
    ASSERT_EQ(decoded.error, qh::replay::DecodeError::None) << decoded.why;
    score_ = decoded.replay.claimed.score;
    ASSERT_GT(score_, 0);
    Start(true, false);
  }
  void TearDown() override {
    // The service goes before the base teardown because its data folder lies inside the harness's
    // dir_.
    service_.reset();
    HarnessFolderTest::TearDown();
  }

  // Starts the service, or restarts it with other settings on the same data folder. A failed
  // ASSERT in here ends only this function, not the test that called it.
  void Start(bool verifying, bool requireVerified) {
    // The old service must be gone before the new one is made. The assignment below would
    // otherwise build the new one first, and two services would share one folder.
    service_.reset();
    qh::lb::ServiceConfig config;
    config.data_dir = dir_ / "board";
    fs::create_directories(config.data_dir);
    config.threads = 2;
    config.log = [](std::string_view) {};
    if (verifying) config.verifier = qh::test::QuickhandsBinary();
    config.verifiers = 2;
    config.require_verified = requireVerified;
    service_ = std::make_unique<qh::lb::Service>(config);
    std::string error;
    ASSERT_TRUE(service_->Start(&error)) << error;
    // Seeded once per test, since the entries outlive a restart: P0 to P29, each with score 3,
    // added straight to the board and so without the verified mark.
    if (!seeded_) {
      for (int i = 0; i < 30; ++i) service_->board().Add(qh::lb::Entry{"P" + std::to_string(i), 3, 1, "", 1000 + i}, &error);
      seeded_ = true;
    }
  }

  httplib::Result Post(const std::string& name, const std::string& body) {
    httplib::Client client("127.0.0.1", service_->port());
    // The reply comes only once the replay has been checked, so the wait is a generous 30 seconds.
    client.set_read_timeout(30, 0);
    return client.Post("/lb/" + std::string(qh::lb::kDefaultPublicCode) + "/add-verified/" + name + "/7", body,
                       "application/octet-stream");
  }
  nlohmann::json Board() {
    httplib::Client client("127.0.0.1", service_->port());
    auto r = client.Get("/lb/" + std::string(qh::lb::kDefaultPublicCode) + "/json");
    EXPECT_TRUE(r);
    // A failed request is already recorded by the EXPECT; parsing "null" then avoids reading
    // through an empty result.
    return nlohmann::json::parse(r ? r->body : "null");
  }
  // The pointer points into the board passed in, so it lasts only as long as that board: keep the
  // board in a variable, or use the result within the same expression. Null when no entry has the
  // name.
  const nlohmann::json* EntryOf(const nlohmann::json& board, const std::string& name) {
    for (const auto& e : board["dreamlo"]["leaderboard"]["entry"])
      if (e["name"] == name) return &e;
    return nullptr;
  }

  // The replay file's raw bytes, posted as they are, and the score the replay claims for itself.
  std::string replay_;
  std::int32_t score_ = 0;
  std::unique_ptr<qh::lb::Service> service_;
  bool seeded_ = false;
};

TEST_F(VerifiedServiceTest, AReproducedScoreIsStoredAndListedAsVerifiedAndStaysSoAfterARestart) {
  EXPECT_EQ(Board()["dreamlo"]["leaderboard"]["verify"], "1") << "the board says it takes verified adds";
  auto r = Post("Honest", replay_);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "OK");
  // The first pass reads the running service, the second the one restarted at the end of the
  // first. The loop restarts once more on its way out, so the client below is made after it, with
  // the port then in use.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after a restart" : "at once");
    const nlohmann::json board = Board();
    const nlohmann::json* e = EntryOf(board, "Honest");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ((*e)["score"], std::to_string(score_));
    EXPECT_EQ((*e)["seconds"], "7");
    EXPECT_EQ((*e)["verified"], "1");
    EXPECT_FALSE(EntryOf(board, "P0")->contains("verified")) << "a plain entry says nothing";
    Start(true, false);
  }
  // A plain add that raises the score takes the mark away; one below it leaves it.
  httplib::Client client("127.0.0.1", service_->port());
  ASSERT_TRUE(client.Get("/lb/" + std::string(qh::lb::kDefaultPrivateCode) + "/add/Honest/1/7"));
  EXPECT_EQ((*EntryOf(Board(), "Honest"))["verified"], "1");
  ASSERT_TRUE(client.Get("/lb/" + std::string(qh::lb::kDefaultPrivateCode) + "/add/Honest/999999/7"));
  EXPECT_FALSE(EntryOf(Board(), "Honest")->contains("verified"));
}

TEST_F(VerifiedServiceTest, ForgedAndDamagedReplaysAreRefusedWithTheirReasonAndNothingIsStored) {
  const auto decoded = Decode(replay_);
  // Edits a copy of the decoded replay and encodes it again, so the bytes are well formed and only
  // the edited value can cause the refusal.
  auto changed = [&](auto edit) {
    qh::replay::Replay r = decoded.replay;
    edit(r);
    return Encode(r);
  };
  std::string oversized = replay_;
  oversized.append(300 * 1024, '\0');
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* reason;
  } cases[] = {
      {"a forged score", changed([](auto& r) { r.claimed.score += 1000; }), 422, "ERROR: does not reproduce"},
      {"a score no game reaches", changed([](auto& r) { r.claimed.score = 2147483647; }), 400, "ERROR: score over"},
      {"a frame's delta out of bounds", changed([](auto& r) { r.frames[5].dt = 0.5; }), 422, "ERROR: out of bounds"},
      {"another version", changed([](auto& r) { r.start.simulation += 1; }), 422, "ERROR: other version"},
      {"too many frames", changed([](auto& r) { r.frames.insert(r.frames.end(), 5000, qh::replay::Frame{}); }), 422,
       "ERROR: out of bounds: too many frames"},
      {"truncated", replay_.substr(0, replay_.size() / 2), 400, "ERROR: truncated"},
      {"not a replay", "2147483647", 400, "ERROR: malformed"},
      {"oversized", oversized, 413, "ERROR:"},
  };
  // The whole board is compared as text, so a changed or lost entry would show as well as an added
  // one.
  const std::string before = Board().dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = Post("Forger", c.body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
    // rfind from position 0 can match only at the very start, so this asks whether the body begins
    // with the reason; details may follow it.
    EXPECT_EQ(r->body.rfind(c.reason, 0), 0u) << r->body;
    EXPECT_EQ(r->body.find('\n'), std::string::npos);
  }
  EXPECT_EQ(Board().dump(), before) << "nothing stored";
}

TEST_F(VerifiedServiceTest, AReplayCountsForOneNameOnly) {
  ASSERT_EQ(Post("First", replay_)->status, 200);
  // Taken after the first add, so the comparison below shows that neither the repeat nor the other
  // name changed anything. Sending the same replay again under its own name is answered OK, not as
  // an error.
  const std::string after = Board().dump();
  auto again = Post("First", replay_);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, "OK");
  auto other = Post("Second", replay_);
  EXPECT_EQ(other->status, 409);
  EXPECT_EQ(other->body.rfind("ERROR: ", 0), 0u);
  EXPECT_EQ(Board().dump(), after);
  Start(true, false);
  // A third name is refused by a service that never received this replay itself, so the record of
  // used replays must come from the data folder.
  EXPECT_EQ(Post("Third", replay_)->status, 409) << "the rule outlives a restart";
}

TEST_F(VerifiedServiceTest, TheOperatorDecidesWhichAddsTheBoardTakes) {
  httplib::Client plain("127.0.0.1", service_->port());
  auto r = plain.Get("/lb/" + std::string(qh::lb::kDefaultPrivateCode) + "/add/Plain/50/1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << "both kinds by default";

  Start(true, true);
  // The restart replaced the service, so the earlier client's port may no longer be right.
  httplib::Client strict("127.0.0.1", service_->port());
  r = strict.Get("/lb/" + std::string(qh::lb::kDefaultPrivateCode) + "/add/Plain/60/1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  EXPECT_EQ(r->body, "ERROR: this board takes verified scores only");
  EXPECT_EQ(Post("Proven", replay_)->status, 200);

  Start(false, false);
  EXPECT_FALSE(Board()["dreamlo"]["leaderboard"].contains("verify")) << "without a verifier the board says nothing";
  EXPECT_EQ(Post("Proven2", replay_)->status, 405) << "a POST where only GETs are taken";
}

}  // namespace
