// Replays through the real executable: scripted games recorded with --replay-out and played
// again with --verify, and replays tampered with in every way the check must catch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/replay/replay_format.h"
#include "game/game_replays.h"
#include "harness_folder.h"

namespace {

namespace fs = std::filesystem;
using qh::replay::Decode;
using qh::replay::DecodeError;
using qh::replay::Encode;
using qh::replay::Event;
using qh::replay::Frame;

// Records games by running the executable with a script, then hands the replay bytes, untouched or
// altered, to a second run that plays them again and prints a verdict. Record returns one replay
// per finished game asked for, and Verify gives back the verdict line and the exit status. Most
// altered replays are made by decoding a good one, editing its fields and encoding it again, so
// they are still well formed when they reach the check they are meant for; others are cut from or
// added to the raw bytes.
class ReplayTest : public qh::test::HarnessFolderTest {
 protected:
  // Plays the script and keeps the replays of its first `games` finished games.
  std::vector<std::string> Record(const std::string& name, const std::string& args, const std::string& script,
                                  int games = 1) {
    const fs::path input = Write(name + ".txt", script);
    std::string cmd = "--headless --seconds 20 --input " + input.string() + " " + args;
    std::vector<fs::path> files;
    for (int i = 0; i < games; ++i) {
      files.push_back(dir_ / (name + "-" + std::to_string(i) + ".qhr"));
      // One flag for each expected game; the replays are taken to fill them in the order the games
      // finish.
      cmd += " --replay-out " + files.back().string();
    }
    // A fatal assertion can't be used in a function that returns a value, so after a failure the
    // result is still returned and callers must check that the bytes are not empty.
    EXPECT_EQ(Run(cmd), 0) << Read(dir_ / "err.txt");
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(Read(f));
    return out;
  }
  // The verifier's one line and status.
  std::string Verify(const std::string& bytes, int* status = nullptr) {
    const fs::path file = dir_ / "check.qhr";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // verifier opens it. Binary mode keeps the bytes as they are.
    std::ofstream(file, std::ios::binary) << bytes;
    const int s = Run("--verify " + file.string());
    if (status) *status = s;
    std::string out = Read(dir_ / "out.txt");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // Only newlines at the end are dropped; one inside the text stays, so a caller can tell when
    // more than one line was printed.
    return out;
  }
};

// There is no touch-up: the finger stays down until the blade ends the game.
const char* kHoldIntoTheBlade = "2.4 touch-down 270 700\n";

TEST_F(ReplayTest, ScriptedGamesArePlayedAgainToTheirScore) {
  struct Case {
    const char* name;
    std::string args;
    std::string script;
    // Counted from 0, so a case with 1 records two games and checks the second.
    int game;  // which finished game of the run
  } cases[] = {
      {"held into the blade", "--scene 02_AdultMode", kHoldIntoTheBlade, 0},
      {"child mode", "--scene 03_ChildMode", kHoldIntoTheBlade, 0},
      {"taps and a streak", "--scene 02_AdultMode --seed 4",
       "0.5 touch-down 270 700\n0.6 touch-up\n1.0 touch-down 270 700\n1.9 touch-up\n2.4 touch-down 270 700\n", 0},
      {"a finger trembling", "--scene 02_AdultMode --seed 9",
       "0.5 touch-down 270 700\n0.9 touch-move 271 700\n1.3 touch-move 275 702\n1.4 touch-up\n2.0 touch-down 260 690\n", 0},
      // The second game starts on Play again with the finger still down from the first.
      // (This week's board of the built-in service is empty: the first game offers a place.)
      {"play again", "--scene 02_AdultMode --ads fail",
       std::string(kHoldIntoTheBlade) + "4.5 press RegSkipBtn\n5.1 press NotLBReStartBtn\n", 1},
      // Play again shows an interstitial first; the game waits under it until it is closed.
      {"play again after an interstitial", "--scene 02_AdultMode --ads fill",
       "2.4 touch-down 270 700\n4.5 touch-up\n5.0 press NotLBReStartBtn\n6.6 press AdCloseBtn\n7.5 touch-down 270 700\n",
       1},
      {"a pause in the middle", "--scene 02_AdultMode --seed 3",
       "0.5 touch-down 270 700\n1.2 touch-up\n1.5 key escape\n3.0 press ResumeBtn\n3.5 touch-down 270 700\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> replays = Record("game", c.args, c.script, c.game + 1);
    const std::string& bytes = replays[static_cast<std::size_t>(c.game)];
    ASSERT_FALSE(bytes.empty()) << "no replay written";
    const auto decoded = Decode(bytes);
    ASSERT_EQ(decoded.error, DecodeError::None) << decoded.why;
    // Holds only if decoding loses nothing and encoding has a single form for each replay; the
    // tampering test relies on this, since it encodes its edited copies anew.
    EXPECT_EQ(Encode(decoded.replay), bytes) << "a replay reads back to the same bytes";
    int status = -1;
    const std::string line = Verify(bytes, &status);
    EXPECT_EQ(status, 0) << line;
    EXPECT_EQ(line, "verified " + std::to_string(decoded.replay.claimed.score) + " " +
                        std::to_string(decoded.replay.claimed.level));
    // A game that scored nothing would verify without showing that scoring is reproduced.
    EXPECT_GT(decoded.replay.claimed.score, 0);
  }
}

TEST_F(ReplayTest, TamperedReplaysAreRefusedEachWithItsOwnReason) {
  const std::string good = Record("good", "--scene 02_AdultMode --seed 4",
                                  "0.5 touch-down 270 700\n0.6 touch-up\n1.0 touch-down 270 700\n")[0];
  const auto decoded = Decode(good);
  ASSERT_EQ(decoded.error, DecodeError::None) << decoded.why;
  // Edits a copy, so each case starts from the same good replay and carries only its own change.
  auto changed = [&](auto edit) {
    qh::replay::Replay r = decoded.replay;
    edit(r);
    return Encode(r);
  };
  // The frame that the first hold's end was taken in.
  auto firstUp = [](qh::replay::Replay& r) -> Frame* {
    // The pointer returned leads into the frames of `r`, so it holds only while `r` lives and its
    // frames are not added to.
    for (Frame& f : r.frames)
      for (const Event& e : f.events)
        if (e.kind == Event::Kind::Up) return &f;
    return nullptr;
  };
  {
    qh::replay::Replay copy = decoded.replay;
    // Checked once here, because the case that changes a frame's input uses the pointer without
    // testing it.
    ASSERT_NE(firstUp(copy), nullptr);
  }
  std::string oversized = good;
  // Adds 307200 zero bytes, enough to pass the size limit whatever the game's own length.
  oversized.append(300 * 1024, '\0');
  // Each edit is chosen to trip one check and not an earlier one: 30 extra frames run past the
  // game's end but stay under the frame limit, which 5000 exceed.
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // the line starts so
  } cases[] = {
      {"claimed score changed", changed([](auto& r) { r.claimed.score += 10; }), "does not reproduce: score"},
      {"claimed level changed", changed([](auto& r) { r.claimed.level = 3; }), "does not reproduce: level"},
      {"a frame's input changed", changed([&](auto& r) {
         Frame* f = firstUp(r);
         // Turning the lift into a move leaves the finger down, so the game takes another course.
         // Which value differs first is not fixed, so the expected reason stops at "does not
         // reproduce".
         for (Event& e : f->events)
           if (e.kind == Event::Kind::Up) e.kind = Event::Kind::Move;
       }),
       "does not reproduce"},
      {"a delta time out of bounds", changed([](auto& r) { r.frames[10].dt = 0.25; }), "out of bounds: frame 10"},
      {"a negative delta time", changed([](auto& r) { r.frames[3].dt = -0.01; }), "out of bounds: frame 3"},
      {"truncated", good.substr(0, good.size() - 7), "truncated"},
      {"header only", good.substr(0, 20), "truncated"},
      {"oversized", oversized, "out of bounds: the replay is over"},
      {"another simulation version",
       changed([](auto& r) { r.start.simulation = GameReplays::kSimulationVersion + 1; }), "other version"},
      {"too many frames", changed([](auto& r) { r.frames.insert(r.frames.end(), 5000, Frame{0.0, false, {}}); }),
       "out of bounds: too many frames"},
      {"frames beyond the game's end", changed([](auto& r) { r.frames.insert(r.frames.end(), 30, r.frames.back()); }),
       "does not reproduce: the game ended"},
      {"another scene", changed([](auto& r) { r.start.scene = "01_Start"; }), "out of bounds: scene"},
      {"a setting it may not carry", changed([](auto& r) { r.start.settings.push_back({"UserTotalMoney", "9"}); }),
       "out of bounds: setting"},
      {"not a replay", std::string("GET /lb/x/add/Me/2147483647/7"), "not a replay"},
  };
  std::set<std::string> reasons;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int status = -1;
    const std::string line = Verify(c.bytes, &status);
    // Status 1 means a replay was refused; a bad command line gives 2.
    EXPECT_EQ(status, 1) << line;
    // Finding the reason at position 0 means that the line starts with it; what follows may vary.
    EXPECT_EQ(line.rfind(c.reason, 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
  int status = -1;
  // Shows that the refusals above come from the edits and not from the recording.
  EXPECT_EQ(Verify(good, &status).rfind("verified ", 0), 0u) << "the untouched replay still passes";
}

// The same hold is played three times, and only the flags differ: developer mode or a start at a
// later level must mark the recorded game as not verifiable.
TEST_F(ReplayTest, DeveloperGamesAndLaterStartsAreNotOffered) {
  struct Case {
    const char* args;
    const char* logged;
  } cases[] = {
      {"--scene 02_AdultMode", "Game recorded: "},
      {"--scene 02_AdultMode --dev", "(not verifiable)"},
      {"--scene 02_AdultMode --start-level 3", "(not verifiable)"},
  };
  const fs::path input = Write("hold.txt", kHoldIntoTheBlade);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path log = dir_ / "run.log";
    // The hold starts at 2.4 s, and 6 s leave time for the cut and for the line that records the
    // game.
    ASSERT_EQ(Run("--headless --seconds 6 --input " + input.string() + " --log " + log.string() + " " + c.args), 0);
    const std::string text = Read(log);
    EXPECT_NE(text.find(c.logged), std::string::npos);
    // Made a string first, since comparing the bare pointers would compare addresses. The plain
    // game also needs the marker to be absent, because its expected text alone would not rule it
    // out.
    if (std::string(c.logged) != "(not verifiable)") {
      EXPECT_EQ(text.find("(not verifiable)"), std::string::npos);
    }
  }
}

}  // namespace
