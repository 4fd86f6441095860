// Whole headless games through the harness with the house ads network: a cut at level 5
// revived by a video watched to its end, and the same game with no video to offer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "harness_folder.h"

namespace {

namespace fs = std::filesystem;

// Plays games in the headless executable from a written touch script, then judges each run by what
// it left behind: the log, and for two of the tests JSON dumps of the scene at chosen run times.
// Dump turns one such file into a Moment, and Count searches the log. The times in a script, its
// dump flags and the assertions depend on one another, so moving one means checking the rest.
class AdsRun : public qh::test::HarnessFolderTest {
 protected:
  // Counts lines equal to the whole of `line`; a line that merely contains it adds nothing, since
  // each comparison adds 0 or 1.
  int Count(const std::string& log, const std::string& line) {
    int n = 0;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
  }
  // A dump: the game controller's fields, which objects are active, and label texts.
  struct Moment {
    // The game's clock, which stands while a video plays, and the run's own, which goes on.
    double time = 0.0, runTime = 0.0;
    bool paused = false;
    // Stays null if no object carries a GameManager; indexing a const null by key throws, which
    // fails the test.
    nlohmann::json gm;
    // Objects that share a name fall into one entry, present if any of them is active.
    std::set<std::string> active;
    std::map<std::string, std::string> texts;
    std::string Text(const std::string& name) const {
      auto it = texts.find(name);
      return it == texts.end() ? "<none>" : it->second;
    }
  };
  Moment Dump(const std::string& name) {
    Moment m;
    const auto d = nlohmann::json::parse(Read(dir_ / name));
    m.time = d["time"].get<double>();
    m.runTime = d["runTime"].get<double>();
    m.paused = d["paused"].get<bool>();
    for (const auto& o : d["objects"]) {
      // Components are read below for inactive objects too, so a text found in a Moment doesn't
      // prove that its label is showing.
      if (o["active"].get<bool>()) m.active.insert(o["name"].get<std::string>());
      for (const auto& c : o["components"]) {
        if (c["type"] == "GameManager") m.gm = c;
        if (c["type"] == "Text" && c.contains("text")) m.texts[o["name"].get<std::string>()] = c["text"].get<std::string>();
      }
    }
    return m;
  }
};

// Hold from 0.5 s until the knife finds the hand (about 3.4 s at level 5 with seed 1).
const char* kHoldUntilCut = "0.5 touch-down 270 700\n7.5 touch-up\n";

// The video starts at 8.0 and lasts 10 s, so the dump at 13 must show 18 - 13 = 5 s left and the
// one at 18.5 must find play resumed. The touch at 19.0 is never lifted, which brings the second
// cut before the dump at 39.5.
TEST_F(AdsRun, AWatchedVideoRevivesTheHandOnceAndTheNextCutEndsTheGame) {
  const auto input = Write("revive.txt", std::string(kHoldUntilCut) +
                                             "8.0 press WatchVideoBtn\n"
                                             "19.0 touch-down 270 700\n");
  const auto log = dir_ / "log.txt";
  ASSERT_EQ(Run("--headless --scene 02_AdultMode --start-level 5 --ads fill --seed 1 --seconds 40 --input " +
                input.string() + " --log " + log.string() + " --dump 7.9:" + (dir_ / "a.json").string() +
                " --dump 13:" + (dir_ / "b.json").string() + " --dump 18.5:" + (dir_ / "c.json").string() +
                " --dump 39.5:" + (dir_ / "d.json").string()),
            0)
      << Read(dir_ / "err.txt");
  const std::string text = Read(log);

  const Moment offered = Dump("a.json"), video = Dump("b.json"), revived = Dump("c.json"), end = Dump("d.json");
  ASSERT_TRUE(offered.active.count("RevivalPanal")) << "a cut at level 5 with a video ready offers the revival";
  EXPECT_FALSE(offered.gm["gameState"].get<bool>());

  EXPECT_TRUE(video.active.count("HouseAdVideo"));
  EXPECT_EQ(video.Text("AdCountdownText"), "Reward in 5 s");
  EXPECT_TRUE(video.active.count("AdCloseBtn"));
  EXPECT_TRUE(video.paused);
  // A dump falls on the first frame at or after its time, so 0.02 s leaves room for one step of
  // 1/60 s, about 0.0167.
  EXPECT_NEAR(video.runTime, 13.0, 0.02);
  // 5.1 s of run time separate the two dumps, but the game's clock may gain only the 0.1 s up to
  // the button press and a few frames.
  EXPECT_NEAR(video.time, offered.time, 0.2) << "the game's clock stands under the video";
  EXPECT_EQ(video.gm["countdownTime"], offered.gm["countdownTime"]);

  EXPECT_FALSE(revived.active.count("HouseAdVideo"));
  EXPECT_FALSE(revived.active.count("HouseAdBanner")) << "no ad during play";
  EXPECT_FALSE(revived.paused);
  EXPECT_FALSE(revived.active.count("RevivalPanal"));
  EXPECT_TRUE(revived.gm["gameState"].get<bool>()) << "play goes on";
  for (const char* field : {"currentLevel", "currentScore", "currentMoney", "moneyPieces"})
    EXPECT_EQ(revived.gm[field], offered.gm[field]) << field;
  EXPECT_EQ(Count(text, "用户获得奖励"), 1);

  // One cut before the revival and one after it.
  EXPECT_EQ(Count(text, "手被切到了！"), 2);
  EXPECT_TRUE(end.active.count("SettleAccountsNotLBUI") || end.active.count("SettleAccountsLBUI") ||
              end.active.count("UserRegistrationUI"))
      << "the second cut ends the game";
  EXPECT_FALSE(end.active.count("RevivalPanal")) << "no second offer";
  // This line would mean that the offer's countdown ran out; its absence ties the loss to the
  // second cut.
  EXPECT_EQ(Count(text, "调用CountdownToRevival 里的 lose"), 0);
}

// The same script, level and seed as the revival game, so the cut comes at about 3.4 s: the dump
// at 1 s sees the tip before it, the one at 8.5 s the end screen after it.
TEST_F(AdsRun, WithNoVideoToOfferACutShowsTheTipAndEndsTheGame) {
  const auto input = Write("fail.txt", kHoldUntilCut);
  const auto log = dir_ / "log.txt";
  ASSERT_EQ(Run("--headless --scene 02_AdultMode --start-level 5 --ads fail --seed 1 --seconds 9 --input " +
                input.string() + " --log " + log.string() + " --dump 1:" + (dir_ / "a.json").string() +
                " --dump 8.5:" + (dir_ / "b.json").string()),
            0)
      << Read(dir_ / "err.txt");
  const std::string text = Read(log);
  const Moment tip = Dump("a.json"), end = Dump("b.json");
  EXPECT_TRUE(tip.active.count("AdTipsText"));
  EXPECT_EQ(tip.Text("AdTipsText"), "AD can't Load");
  EXPECT_EQ(Count(text, "AD can't LoadNo fill: the house network has no ad for this request"), 1);
  EXPECT_EQ(Count(text, "手被切到了！"), 1);
  EXPECT_FALSE(end.active.count("RevivalPanal"));
  EXPECT_TRUE(end.active.count("SettleAccountsNotLBUI") || end.active.count("SettleAccountsLBUI") ||
              end.active.count("UserRegistrationUI"));
  EXPECT_FALSE(end.gm["gameState"].get<bool>());
}

TEST_F(AdsRun, TheFillRateRunsAreDeterministicAndBadSettingsFallBackToTheirDefaults) {
  const auto input = Write("hold.txt", kHoldUntilCut);
  // Ends in "--log " so that each run appends its own path first and its seed after it.
  const std::string common = "--headless --scene 02_AdultMode --start-level 5 --seconds 5 --input " + input.string() +
                             " --pref-int AdsFillPercent=50 --pref-int AdsLoadDelayMs=700 --log ";
  const auto a = dir_ / "a.txt", b = dir_ / "b.txt";
  ASSERT_EQ(Run(common + a.string() + " --seed 3"), 0);
  ASSERT_EQ(Run(common + b.string() + " --seed 3"), 0);
  const std::string first = Read(a);
  // The video length was not set by a flag, so the 10 s here is the default.
  EXPECT_NE(first.find("ads: house network, fill rate 50%, answers after 700 ms, videos of 10 s"), std::string::npos)
      << first;
  EXPECT_EQ(first, Read(b));

  struct Case {
    const char* setting;
    const char* warning;
  };
  // A bad value is replaced by the default, not moved to the nearest bound: 500 gives 90, not 100.
  const Case cases[] = {
      {"AdsFillPercent=500", "Warning: setting AdsFillPercent = 500 is outside 0..100; using 90"},
      {"AdsLoadDelayMs=-5", "Warning: setting AdsLoadDelayMs = -5 is outside 0..60000; using 300"},
      {"AdsVideoSeconds=0", "Warning: setting AdsVideoSeconds = 0 is outside 1..120; using 10"},
  };
  for (const Case& c : cases) {
    const auto log = dir_ / "bad.txt";
    ASSERT_EQ(Run("--headless --scene 02_AdultMode --seconds 1 --pref-int " + std::string(c.setting) + " --log " +
                  log.string()),
              0)
        << c.setting;
    EXPECT_EQ(Count(Read(log), c.warning), 1) << c.setting << "\n" << Read(log);
  }
}

}  // namespace
