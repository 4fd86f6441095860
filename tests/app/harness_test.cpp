// The harness as a player of scripted games: exit codes, determinism, dumps, input files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/scenes/scenes.h"
#include "engine/prefs/player_prefs.h"
#include "harness_folder.h"

namespace {

namespace fs = std::filesystem;

using HarnessTest = qh::test::HarnessFolderTest;

// Runs the executable with one set of flags after another and checks its exit status, its terminal
// output and the files it writes: logs, dumps, frame lengths and the settings store. Output and
// errors are read from out.txt and err.txt in the test's folder, which hold the latest run only,
// so a test reads them before it calls Run again. Comparisons between runs keep the earlier result
// in memory or in a file of its own. The tests that open a window are skipped where there is no
// display.
TEST_F(HarnessTest, TwoIdenticalRunsLogIdentically) {
  const auto a = dir_ / "a.txt", b = dir_ / "b.txt";
  const std::string common = "--headless --scene 00_EngineTest --seconds 3 --seed 1 ";
  ASSERT_EQ(Run(common + "--log " + a.string()), 0);
  ASSERT_EQ(Run(common + "--log " + b.string()), 0);
  const std::string la = Read(a);
  // Two empty logs would also be equal, so the log must first be shown to hold something.
  EXPECT_GT(la.size(), 100u);
  EXPECT_EQ(la, Read(b));
  // Writes over b.txt; the seed 1 log is still held in `la`.
  ASSERT_EQ(Run("--headless --scene 00_EngineTest --seconds 3 --seed 2 --log " + b.string()), 0);
  EXPECT_NE(la, Read(b)) << "the seed must matter";
}

TEST_F(HarnessTest, RefusesBadInvocationsWithStatusTwoAndOneLine) {
  // A touch-down with its second coordinate missing.
  const auto broken = Write("broken.txt", "0.5 touch-down 10\n");
  // The comment line is valid, so the refusal must come from the unknown action on the second
  // line.
  const auto unknownAction = Write("unknown.txt", "# fine\n0.5 jump\n");
  const auto fifo = dir_ / "fifo";
  // Nothing ever writes to this pipe, so a harness that simply opened it for reading would hang
  // the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> cases = {
      "--headless --no-such-flag",
      "--headless --scene NoSuchScene",
      "--headless --scene 00_EngineTest --input " + (dir_ / "missing.txt").string(),
      "--headless --scene 00_EngineTest --input " + broken.string(),
      "--headless --scene 00_EngineTest --input " + unknownAction.string(),
      // Not files: read as empty, waited on for ever, or read without end.
      "--headless --scene 00_EngineTest --input " + dir_.string(),
      "--headless --scene 00_EngineTest --input " + fifo.string(),
      "--headless --scene 00_EngineTest --input /dev/zero",
      "--headless --dt zero",
      "--headless --dump nocolon",
      "--headless --scene 00_EngineTest --frame-times " + (dir_ / "no" / "such" / "folder.txt").string(),
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), 2) << args;
    const std::string err = Read(dir_ / "err.txt");
    // Exactly one newline: a silent refusal fails here, and so does one that adds a usage text or
    // a second message.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << ": " << err;
  }
}

TEST_F(HarnessTest, HelpListsTheFlags) {
  ASSERT_EQ(Run("--help"), 0);
  const std::string out = Read(dir_ / "out.txt");
  // Kept by hand, so a new flag goes unchecked until it is added here.
  for (const char* flag : {"--headless", "--dt", "--seconds", "--frames", "--seed", "--scene", "--input", "--log",
                           "--data-dir", "--leaderboard", "--network", "--ads", "--dev", "--start-level", "--dump",
                           "--pref-int", "--pref-text", "--screenshot", "--frame-times", "--autoplay"})
    EXPECT_NE(out.find(flag), std::string::npos) << flag;
}

TEST_F(HarnessTest, HelpListsEveryScene) {
  ASSERT_EQ(Run("--help"), 0);
  const std::string out = Read(dir_ / "out.txt");
  // The names come from the scene table itself, so a new scene is covered at once. The spaces on
  // both sides keep a name from being found inside a longer one.
  for (const qh::content::SceneSummary& s : qh::content::SceneSummaries())
    EXPECT_NE(out.find("  " + s.name + " "), std::string::npos) << s.name;
}

TEST_F(HarnessTest, FrameTimesHoldOneLengthAFrame) {
  const auto times = dir_ / "frames.txt";
  ASSERT_EQ(Run("--headless --scene 00_EngineTest --frames 7 --frame-times " + times.string()), 0);
  std::istringstream in(Read(times));
  std::vector<double> ms;
  // Reading stops at the first thing that is not a number, so stray text shortens the list and the
  // size check below catches it.
  for (double v; in >> v;) ms.push_back(v);
  ASSERT_EQ(ms.size(), 7u);
  // Zero is allowed, as a frame may be too short to measure.
  for (double v : ms) EXPECT_GE(v, 0.0);
}

TEST_F(HarnessTest, DumpWritesTheSceneAfterThatFramesDestroys) {
  const auto dump = dir_ / "dump.json";
  ASSERT_EQ(Run("--headless --scene 00_EngineTest --seconds 1 --dump 0.3:" + dump.string()), 0);
  const auto j = nlohmann::json::parse(Read(dump));
  // The small allowance is for rounding in a time that is summed frame by frame.
  EXPECT_GE(j["time"].get<double>(), 0.3 - 1e-9);
  // The dump belongs to the first frame at or past 0.3 s, so it can be late by less than one step
  // of 1/60 s.
  EXPECT_LT(j["time"].get<double>(), 0.3 + 1.0 / 60);
  // The checks inside the loop run only for objects that are found; these flags make a missing one
  // fail the test.
  bool sawSpawner = false, sawSpark = false;
  for (auto& o : j["objects"]) {
    if (o["name"] == "Spawner") {
      sawSpawner = true;
      EXPECT_EQ(o["path"], "Spawner");
      EXPECT_EQ(o["active"], true);
      EXPECT_EQ(o["position"].size(), 3u);
      EXPECT_EQ(o["components"][0]["type"], "Spawner");
    }
    if (o["name"] == "Spark") {
      sawSpark = true;
      // A path joins the parent's name and the object's own with a slash.
      EXPECT_EQ(o["path"], "Spawner/Spark");
    }
  }
  EXPECT_TRUE(sawSpawner);
  EXPECT_TRUE(sawSpark) << "the first spark is spawned at 0.25 s and fades at least 0.2 s later";
}

// Times are run seconds, not frames: a dump asked for past the run's end is said on
// exit, and the run still exits as it would have.
TEST_F(HarnessTest, ADumpPastTheEndOfTheRunIsReportedOnExit) {
  // With a run of 1 s, the dump at 0.5 is reached and the one at 60 is not.
  const auto early = dir_ / "early.json", late = dir_ / "late.json";
  ASSERT_EQ(Run("--headless --scene 00_EngineTest --seconds 1 --dump 0.5:" + early.string() + " --dump 60:" +
                late.string()),
            0);
  EXPECT_TRUE(fs::exists(early));
  EXPECT_FALSE(fs::exists(late));
  const std::string err = Read(dir_ / "err.txt");
  // The report repeats the time as it was given and the path, so that one missed dump among
  // several can be told apart.
  EXPECT_NE(err.find("--dump 60 (" + late.string() + "): the run ended at"), std::string::npos) << err;
  EXPECT_EQ(err.find(early.string()), std::string::npos) << "only what was missed is reported";
}

// Down and up share the time 0.5 and must be taken in the order of the file, or there would be no
// touch to end. The touch-up has no coordinates, so its logged position has to come from the
// touch-down.
TEST_F(HarnessTest, ScriptedInputReachesTheGameOnTheRightFrame) {
  const auto script = Write("input.txt",
                            "# a tap and a key\n"
                            "0.5 touch-down 270 480\n"
                            "0.5 touch-up\n"
                            "1.0 key space\n");
  const auto log = dir_ / "log.txt";
  ASSERT_EQ(Run("--headless --scene 00_EngineTest --seconds 2 --input " + script.string() + " --log " + log.string()), 0);
  const std::string text = Read(log);
  EXPECT_NE(text.find("touch 0 began at 270,480"), std::string::npos);
  EXPECT_NE(text.find("touch 0 ended at 270,480"), std::string::npos);
  EXPECT_NE(text.find("key space"), std::string::npos);
}

// A window run keeps the terminal to warnings and errors and the whole log in the data
// folder; --verbose and headless runs print everything, as --log always records it.
TEST_F(HarnessTest, WindowRunLogsQuietlyToTheDataFolderAndHeadlessRunsAsBefore) {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none, the same as an unset one.
  if (!display || !*display) GTEST_SKIP() << "no display (DISPLAY is not set)";
  struct Case {
    std::string flags;
    bool infoOnTerminal;
    bool playerLog;
  };
  const Case cases[] = {
      {"", false, true},
      {"--verbose", true, true},
      {"--headless", true, false},
  };
  for (const Case& c : cases) {
    const auto data = dir_ / "data";
    // Each case starts from a fresh folder, so no settings or log carry over from the case before.
    fs::remove_all(data);
    fs::create_directories(data);
    // A known old log tells the outcomes apart: replaced, added to, or left alone.
    std::ofstream(data / "quickhands.log") << "an old run's log\n";
    const auto copy = dir_ / "copy.txt";
    // The frame limit ends the window run without anyone closing it.
    ASSERT_EQ(Run("--scene 00_EngineTest --frames 20 --data-dir " + data.string() + " --log " + copy.string() +
                  " --network off " + c.flags),
              0)
        << c.flags;
    const std::string err = Read(dir_ / "err.txt");
    const std::string full = Read(copy);
    // Shows that the line looked for on the terminal was logged at all; otherwise its absence
    // there would prove nothing.
    ASSERT_NE(full.find("spawner awake"), std::string::npos) << c.flags << ": " << full;
    EXPECT_EQ(err.find("spawner awake") != std::string::npos, c.infoOnTerminal) << c.flags << ": " << err;
    if (c.playerLog) {
      EXPECT_EQ(Read(data / "quickhands.log"), full) << "replaced, and the same lines as --log";
    } else {
      EXPECT_EQ(Read(data / "quickhands.log"), "an old run's log\n") << "headless runs leave it alone";
    }
  }
}

// A window run given --dt steps by it, not by the clock, so its moments fall on the
// frames a headless run finds them on.
TEST_F(HarnessTest, AWindowRunGivenAStepCountsTimeAsAHeadlessRun) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (DISPLAY is not set)";
  std::vector<nlohmann::json> dumps;
  // The headless run comes first, so dumps[0] is the reference and dumps[1] the window run.
  for (const char* mode : {"--headless", ""}) {
    const auto dump = dir_ / "dump.json";
    ASSERT_EQ(Run(std::string("--scene 00_EngineTest --dt 0.1 --seconds 1.5 --network off ") + mode + " --data-dir " +
                  (dir_ / "data").string() + " --dump 1:" + dump.string()),
              0)
        << mode << ": " << Read(dir_ / "err.txt");
    // Parsed before the next pass, which writes to the same path.
    dumps.push_back(nlohmann::json::parse(Read(dump)));
  }
  EXPECT_EQ(dumps[1]["frame"], dumps[0]["frame"]);
  EXPECT_EQ(dumps[1]["time"], dumps[0]["time"]);
  // At 0.1 s a step the dump at 1 s falls near frame 10, so 20 lies well clear of both that and
  // 60.
  EXPECT_LT(dumps[1]["frame"].get<int>(), 20) << "a second of the clock would be some 60 frames";
}

// The bot is off unless asked for; asked for, it clears the first level by pressing and
// lifting the finger, and its game is not one a board may take as verified.
TEST_F(HarnessTest, TheBotClearsTheFirstLevelOnlyWhenAskedFor) {
  struct Case {
    const char* flags;
    bool clears;
  };
  for (const Case c : {Case{"", false}, Case{"--autoplay", true}}) {
    SCOPED_TRACE(c.flags);
    const auto dump = dir_ / "dump.json", log = dir_ / "log.txt";
    // The dump at 13.9 s is just inside the 14 s run; a later one would never be written.
    ASSERT_EQ(Run(std::string("--headless --scene 02_AdultMode --seed 1 --ads none --network off --seconds 14 ") + c.flags +
                  " --log " + log.string() + " --dump 13.9:" + dump.string()),
              0)
        << Read(dir_ / "err.txt");
    const nlohmann::json doc = nlohmann::json::parse(Read(dump));
    nlohmann::json gm;
    for (const auto& o : doc["objects"])
      for (const auto& comp : o["components"])
        if (comp.value("type", "") == "GameManager") gm = comp;
    // Stops here if the dump had no GameManager, because the number reads below would throw on a
    // null.
    ASSERT_FALSE(gm.is_null());
    // Compared with `clears`, so each check works both ways: without the bot the level must stay
    // below 1 and the score must not rise above 0.
    EXPECT_EQ(gm["currentLevel"].get<int>() >= 1, c.clears) << gm["currentLevel"];
    EXPECT_EQ(gm["currentScore"].get<int>() > 0, c.clears) << gm["currentScore"];
    EXPECT_EQ(Read(log).find("This game cannot be verified") != std::string::npos, c.clears);
  }
}

TEST_F(HarnessTest, PrefFlagsAreWrittenIntoTheSettingsStoreBeforeTheFirstScene) {
  const auto data = dir_ / "data";
  ASSERT_EQ(Run("--headless --scene 00_EngineTest --frames 1 --data-dir " + data.string() +
                " --pref-int UserTotalMoney=120 --pref-text userName=汉字 --pref-int UserTotalMoney=130"),
            0);
  // The game process has exited by now, so this process opens the store it left. It is closed
  // again below because PlayerPrefs is shared by the whole test program.
  ASSERT_TRUE(qh::PlayerPrefs::Open(data / "settings.sqlite"));
  EXPECT_EQ(qh::PlayerPrefs::GetInt("UserTotalMoney"), 130) << "the last flag for a key wins";
  EXPECT_EQ(qh::PlayerPrefs::GetString("userName"), "汉字");
  qh::PlayerPrefs::Close();
  // A setting with no equals sign is a bad invocation, hence status 2.
  EXPECT_EQ(Run("--headless --pref-int NoEquals"), 2);
}

TEST_F(HarnessTest, AStoredNameThatIsNotUtf8IsDumpedWithReplacementCharacters) {
  const auto data = dir_ / "data";
  ASSERT_TRUE(qh::PlayerPrefs::Open(data / "settings.sqlite"));
  // The length counts three letters and two bytes. FF never occurs in UTF-8, and C3 opens a
  // two-byte character that the end of the string cuts short.
  qh::PlayerPrefs::SetString("LocalUserName", std::string("Ann\xFF\xC3", 5));
  qh::PlayerPrefs::SetInt("LocalUserScore", 300);
  // Closed before the game starts, so that it opens a finished store.
  qh::PlayerPrefs::Close();
  const auto dump = dir_ / "dump.json";
  ASSERT_EQ(Run("--headless --scene 02_AdultMode --seconds 1 --network off --data-dir " + data.string() +
                " --dump 0.5:" + dump.string()),
            0)
      << Read(dir_ / "err.txt");
  // Without exceptions, a dump that is not valid JSON, ill-formed UTF-8 included, comes back as a
  // discarded value and fails the assertion below.
  const nlohmann::json doc = nlohmann::json::parse(Read(dump), nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  bool seen = false;
  for (const auto& o : doc["objects"])
    for (const auto& c : o["components"])
      if (c.value("type", "") == "GameManager") {
        // Each bad byte becomes its own U+FFFD, written EF BF BD, so two bad bytes give two of
        // them.
        EXPECT_EQ(c["localUserData"]["userName"], "Ann\xEF\xBF\xBD\xEF\xBF\xBD");
        seen = true;
      }
  EXPECT_TRUE(seen);
}

}  // namespace
