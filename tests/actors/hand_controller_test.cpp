// The hand's grab timer, taps, releases and reward labels, driven by real touches at a
// fixed 1/64 s step so every time in the table below is exact.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "actor_fixture.h"

namespace qh::test {
namespace {

class HandTest : public ActorTest {
 protected:
  struct Grab {
    int frame;
    int points;
    std::string label;
    float rate;
    int money;
    std::string shown;  // what the new "+N" label shows in the frame it appears
  };

  // Starts a hand, puts a finger down, and records every grab while the finger is held
  // for `frames` frames.
  std::vector<Grab> Hold(int frames) {
    std::vector<Grab> grabs;
    Down();
    Frame();  // Began
    began_ = Time::frameCount();
    for (int i = 0; i < frames; ++i) Step(grabs);
    return grabs;
  }
  void Step(std::vector<Grab>& grabs) {
    const int before = gm->currentScore;
    Frame();
    if (gm->currentScore != before) {
      GameObject* display = Find("RewardDisplay");
      std::string shown;
      if (display && !display->children().empty()) shown = display->children().back()->GetComponent<Text>()->text;
      grabs.push_back({Time::frameCount(), gm->currentScore - before, gm->rewardScoreText->text, HandController::timeRate,
                       gm->currentMoney, shown});
    }
  }
  HandController* StartHand(int money) {
    FillMoney(money);
    HandController* hand = SpawnHand();
    Frame();  // the hand's Start
    return hand;
  }
  int began_ = 0;
};

TEST_F(HandTest, HeldStreakFollowsTheTimerTable) {
  HandController* hand = StartHand(20);
  const auto grabs = Hold(120);
  ASSERT_GE(grabs.size(), 7u);

  // Frames between grabs at 1/64 s: more than 0.4, 0.4, 0.26, 0.169, then 0.10985 each.
  const std::vector<int> gaps{26, 26, 17, 11, 8, 8, 8};
  int previous = began_;
  const float r1 = 0.4f * 0.65f, r2 = r1 * 0.65f, r3 = r2 * 0.65f;
  const std::vector<float> rates{r1, r2, r3, r3, r3, r3, r3};
  for (size_t k = 0; k < gaps.size(); ++k) {
    SCOPED_TRACE("held grab " + std::to_string(k + 1));
    EXPECT_EQ(grabs[k].frame - previous, gaps[k]);
    previous = grabs[k].frame;
    EXPECT_EQ(grabs[k].points, 10 + static_cast<int>(k));
    EXPECT_EQ(grabs[k].label, "+" + std::to_string(10 + k));
    EXPECT_EQ(grabs[k].shown, grabs[k].label);  // already in the frame it is drawn
    EXPECT_FLOAT_EQ(grabs[k].rate, rates[k]);
    EXPECT_EQ(grabs[k].money, 10 * static_cast<int>(k + 1));  // the bonus is score only
  }
  EXPECT_NEAR(r3, 0.10985f, 1e-6f);
  EXPECT_EQ(hand->extraScore, static_cast<int>(grabs.size()));
  EXPECT_EQ(gm->moneyList.size(), 20u - grabs.size());
  EXPECT_EQ(gm->thisTimeearnTotalMoney, 10 * static_cast<int>(grabs.size()));
}

TEST_F(HandTest, TotalMoneyIsStoredAtEveryGrab) {
  PlayerPrefs::SetInt("UserTotalMoney", 500);
  StartHand(10);
  Down();
  Frame();
  int grabs = 0;
  for (int i = 0; i < 100; ++i) {
    const int before = gm->currentMoney;
    Frame();
    if (gm->currentMoney != before) {
      ++grabs;
      // Read back from the file's store, not from memory held by the hand.
      EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 500 + 10 * grabs);
    }
  }
  EXPECT_GE(grabs, 5);
  PlayerPrefs::Close();
  PlayerPrefs::Open(dir_ / "settings.sqlite");
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 500 + 10 * grabs);
}

// Writes a value into the store file as another program might have: any SQL literal.
void StoreRaw(const std::filesystem::path& file, const std::string& key, const std::string& literal) {
  PlayerPrefs::Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string sql = "INSERT OR REPLACE INTO prefs(key, value) VALUES('" + key + "', " + literal + ");";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  ASSERT_TRUE(PlayerPrefs::Open(file));
}

TEST_F(HandTest, StoredMoneyOfAnotherShapeIsReadOrKeptAsideNeverLost) {
  struct Case {
    const char* name;
    std::string literal;
    int after;            // the total after three taps
    const char* asideAs;  // what the key it is kept aside under holds, if anything
    const char* asideKey;
    const char* why;      // the warning, once
  };
  const char* unreadable = "UserTotalMoney.unreadable";
  const char* outOfRange = "UserTotalMoney.out-of-range";
  const std::vector<Case> cases = {
      {"text of a whole number", "'5000'", 5030, nullptr, nullptr, nullptr},
      {"text with spaces", "' 5000 '", 5030, nullptr, nullptr, nullptr},
      {"real holding a whole number", "5000.0", 5030, nullptr, nullptr, nullptr},
      {"text of a real whole number", "'5e3'", 5030, nullptr, nullptr, nullptr},
      {"a fraction", "2.5", 30, "2.5", unreadable, "no 32-bit whole number;"},
      {"past 32 bits: the nearest bound", "5000000000", 2147483647, "5000000000", outOfRange, "beyond the 32-bit range;"},
      {"text", "'lots'", 30, "lots", unreadable, "no 32-bit whole number;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    StoreRaw(dir_ / "settings.sqlite", "UserTotalMoney", c.literal);
    StartHand(5);
    for (int tap = 0; tap < 3; ++tap) {
      Down();
      Frame(2);
      Up();
      Frame(2);
    }
    EXPECT_EQ(gm->currentMoney, 30);
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney", -1), c.after);
    if (c.asideAs) {
      EXPECT_EQ(PlayerPrefs::GetString(c.asideKey, "<none>"), c.asideAs);
      EXPECT_EQ(LogLinesWith(std::string(c.why) + " kept under"), 1) << "kept aside once, not at every grab";
    } else {
      EXPECT_FALSE(PlayerPrefs::HasKey(unreadable));
      EXPECT_FALSE(PlayerPrefs::HasKey(outOfRange));
    }
    // And on disk, after a restart of the game.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_ / "settings.sqlite"));
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney", -1), c.after);
    if (c.asideAs) {
      EXPECT_EQ(PlayerPrefs::GetString(c.asideKey, "<none>"), c.asideAs);
    }
  }
}

TEST_F(HandTest, CountersStopAtTheLargest32BitValue) {
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  PlayerPrefs::SetInt("UserTotalMoney", 2147483600);
  StartHand(40);
  gm->currentScore = kMax - 100;
  gm->thisTimeearnTotalMoney = kMax - 15;
  const auto grabs = Hold(200);
  ASSERT_GE(grabs.size(), 8u);
  EXPECT_EQ(gm->currentScore, kMax);
  EXPECT_EQ(gm->thisTimeearnTotalMoney, kMax);
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), kMax);
}

TEST_F(HandTest, TapGrabsOnceForTen) {
  struct Case {
    const char* name;
    int stillFrames;
    bool move;
  };
  for (const Case& c : {Case{"quick tap", 3, false}, Case{"held 0.4 s exactly", 25, false}, Case{"only moved", 10, true}}) {
    SCOPED_TRACE(c.name);
    Restart();
    HandController* hand = StartHand(5);
    Down();
    Frame();
    glm::vec2 at{270.0f, 700.0f};
    for (int i = 0; i < c.stillFrames; ++i) {
      if (c.move) Input::FingerMove(0, at += glm::vec2(0.0f, -12.0f));
      Frame();
    }
    EXPECT_EQ(gm->currentScore, 0);
    Up();
    Frame();
    EXPECT_EQ(gm->currentScore, 10);
    EXPECT_EQ(gm->currentMoney, 10);
    EXPECT_EQ(gm->rewardScoreText->text, "+10");
    EXPECT_EQ(gm->moneyList.size(), 4u);
    EXPECT_EQ(hand->extraScore, 0);
    EXPECT_FLOAT_EQ(hand->HandAnimator->speed, 1.0f);
    Frame();
    EXPECT_EQ(State(hand->HandAnimator.get()), "handMoveAni");
  }
}

TEST_F(HandTest, ReleaseAfterOneHeldGrabDoesNothing) {
  HandController* hand = StartHand(10);
  const auto grabs = Hold(30);  // one grab at 26 frames
  ASSERT_EQ(grabs.size(), 1u);
  const float speed = hand->HandAnimator->speed;
  Up();
  Frame();
  Frame(20);
  EXPECT_EQ(gm->currentScore, 10);
  EXPECT_EQ(hand->extraScore, 1);
  EXPECT_FLOAT_EQ(hand->HandAnimator->speed, speed);
}

TEST_F(HandTest, ReleaseAfterAStreakSlowsTheHand) {
  for (int n : {2, 5, 10}) {
    SCOPED_TRACE("streak of " + std::to_string(n));
    Restart();
    HandController* hand = StartHand(30);
    Down();
    Frame();
    std::vector<Grab> grabs;
    while (static_cast<int>(grabs.size()) < n) Step(grabs);
    Up();
    Frame();
    EXPECT_FLOAT_EQ(hand->HandAnimator->speed, (2.5f / static_cast<float>(n)) * 2.0f);
    EXPECT_EQ(hand->extraScore, 0);
    EXPECT_EQ(gm->rewardScoreText->text, "+10");
    EXPECT_EQ(gm->currentMoney, 10 * n);  // no tap grab on top
    // It stays slow until something sets it again.
    Frame(30);
    EXPECT_FLOAT_EQ(hand->HandAnimator->speed, (2.5f / static_cast<float>(n)) * 2.0f);
    // A new touch brings it back, and the streak starts over at 0.4 s.
    Down();
    Frame();
    EXPECT_FLOAT_EQ(hand->HandAnimator->speed, 1.0f);
    EXPECT_FLOAT_EQ(HandController::timeRate, 0.4f);
  }
}

TEST_F(HandTest, TwoFingersDoNothingNotEvenAReset) {
  HandController* hand = StartHand(10);
  Hold(30);  // one held grab, extraScore 1
  Up();
  Frame();
  ASSERT_EQ(hand->extraScore, 1);
  Input::FingerDown(0, {200.0f, 700.0f});
  Input::FingerDown(1, {340.0f, 700.0f});
  Frame(80);
  Input::FingerUp(0);
  Input::FingerUp(1);
  Frame(2);
  EXPECT_EQ(hand->extraScore, 1);  // a Began would have cleared it
  EXPECT_EQ(gm->currentScore, 10);
}

TEST_F(HandTest, MovingPausesTheTimer) {
  StartHand(10);
  Down();
  Frame();
  std::vector<Grab> grabs;
  for (int i = 0; i < 20; ++i) Step(grabs);  // 0.3125 s still
  glm::vec2 at{270.0f, 700.0f};
  for (int i = 0; i < 40; ++i) {
    Input::FingerMove(0, at += glm::vec2(15.0f, 0.0f));
    Step(grabs);
  }
  EXPECT_TRUE(grabs.empty());
  const int still = Time::frameCount();
  for (int i = 0; i < 10; ++i) Step(grabs);
  ASSERT_FALSE(grabs.empty());
  EXPECT_EQ(grabs[0].frame - still, 6);  // 20 + 6 still frames: the same hold goes on
}

TEST_F(HandTest, EmptyStackGrabsNothing) {
  HandController* hand = StartHand(0);
  const auto grabs = Hold(100);
  EXPECT_TRUE(grabs.empty());
  EXPECT_EQ(hand->extraScore, 0);
  // The accelerating steps still shorten the timer, silently; then every steady step says so.
  EXPECT_FLOAT_EQ(HandController::timeRate, 0.4f * 0.65f * 0.65f * 0.65f);
  const int complaints = CountLog("数组不够！");
  EXPECT_GE(complaints, 2);
  // Release with no bonus and no money: no tap grab either.
  Up();
  Frame(2);
  EXPECT_EQ(gm->currentScore, 0);
  EXPECT_EQ(gm->currentMoney, 0);
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 0);
  EXPECT_NE(State(hand->HandAnimator.get()), "handMoveAni");
}

TEST_F(HandTest, StackRunningOutMidStreakStopsTheGrabs) {
  StartHand(3);
  const auto grabs = Hold(120);
  ASSERT_EQ(grabs.size(), 3u);
  EXPECT_EQ(gm->currentScore, 10 + 11 + 12);
  EXPECT_TRUE(gm->moneyList.empty());
  EXPECT_GE(CountLog("数组不够！"), 1);
}

TEST_F(HandTest, GrabsTakeTheTopPiece) {
  StartHand(4);
  Ref<GameObject> bottom = gm->moneyList.front().get();
  Ref<GameObject> top = gm->moneyList.back().get();
  Hold(30);
  EXPECT_FALSE(top);
  EXPECT_TRUE(bottom);
  EXPECT_EQ(gm->moneyList.size(), 3u);
}

TEST_F(HandTest, RewardLabelsShowTheirPointsAndGoAfterOneSecond) {
  StartHand(20);
  const auto grabs = Hold(100);  // accelerating and steady grabs both
  ASSERT_GE(grabs.size(), 6u);
  GameObject* display = Find("RewardDisplay");
  ASSERT_NE(display, nullptr);
  // Labels of the last second are still there, each showing its own grab's points.
  std::vector<std::string> shown;
  for (const auto& child : display->children()) {
    EXPECT_EQ(child->name, "RewardScoreText");
    EXPECT_EQ(child->transform.localPosition, glm::vec3(3.0f, 4.0f, 0.0f));  // local placement kept
    shown.push_back(child->GetComponent<Text>()->text);
  }
  std::vector<std::string> expected;
  for (const auto& g : grabs)
    if (Time::frameCount() - g.frame < 64) expected.push_back(g.label);
  EXPECT_EQ(shown, expected);

  // The first label goes exactly one second after its grab.
  Restart();
  StartHand(5);
  Down();
  Frame();
  for (int i = 0; i < 26; ++i) Frame();
  ASSERT_EQ(Find("RewardDisplay")->children().size(), 1u);
  Up();
  Frame(63);
  EXPECT_EQ(Find("RewardDisplay")->children().size(), 1u);
  Frame(2);
  EXPECT_EQ(Find("RewardDisplay")->children().size(), 0u);
}

TEST_F(HandTest, MissingRewardParentOrTemplateIsLoggedNotFatal) {
  Destroy(Find("RewardDisplay"));
  StartHand(5);
  Down();
  Frame();
  Up();
  Frame(3);
  EXPECT_EQ(gm->currentScore, 10);  // the grab itself still counts
  EXPECT_TRUE(LoggedContaining("RewardDisplay"));
  EXPECT_EQ(Find("RewardScoreText"), nullptr);  // no stray label left at the root
}

TEST_F(HandTest, TouchesAreIgnoredWhilePlayIsStopped) {
  HandController* hand = StartHand(10);
  gm->gameState = false;
  hand->extraScore = 3;
  Hold(60);
  Up();
  Frame();
  EXPECT_EQ(gm->currentScore, 0);
  EXPECT_EQ(hand->extraScore, 3);
}

TEST_F(HandTest, AniPlayCallsBackAfterATenthOfTheState) {
  HandController* hand = StartHand(0);
  ASSERT_EQ(State(hand->HandAnimator.get()), "HandIdle");
  const float length = hand->HandAnimator->GetCurrentAnimatorStateInfo(0).length;
  int calls = 0;
  hand->AniPlay(hand->HandAnimator, [&calls] { ++calls; });
  const double start = Time::timeAsDouble();
  while (calls == 0 && Time::timeAsDouble() < start + 2.0) Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(Time::timeAsDouble() - start, length / 10.0, kStep + 1e-6);
  Frame(200);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace qh::test
