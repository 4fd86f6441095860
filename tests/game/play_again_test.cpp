// "Play again" starts a game from the same state whatever came before it: a restart after
// a long game and a restart of a scene that has only just loaded, given the same seed and
// the same fingers, run frame for frame alike (the replay check relies on it), and both
// start as a freshly loaded scene does: level 0, no score, the whole stack, the first
// knife, the hand at rest.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "play_fixture.h"

namespace qh::test {
namespace {

class PlayAgainTest : public PlayTest {
 protected:
  // What play depends on, as the behaviours' dumps say it, the poses of hand and knife,
  // and the next number of play's random source.
  nlohmann::json PlayState() {
    nlohmann::json s;
    GameManager& g = gm();
    g.Dump(s["game"]);
    s["game"].erase("snapshot");
    s["game"].erase("snapshotEntries");
    s["game"].erase("localUserData");
    if (HandController* hand = HandController::_insdence.get()) {
      hand->Dump(s["hand"]);
      hand->HandAnimator->Dump(s["handAnimator"]);
      const glm::vec3 p = hand->gameObject().transform.position();
      s["handAt"] = {p.x, p.y, p.z};
    }
    if (g.CurrentKnife) {
      if (auto* ai = g.CurrentKnife->GetComponent<KnifeAI>()) ai->Dump(s["knife"]);
      s["knifeName"] = g.CurrentKnife->name;
    }
    RandomSource ahead = Random::Play();
    s["nextRandom"] = ahead.NextU32();
    s["time"] = Time::timeAsDouble();
    return s;
  }

  // Restarts with seed 7 at the current frame, then runs `frames` frames holding a finger
  // from the tenth on, keeping the state after each.
  std::vector<nlohmann::json> RestartAndPlay(int frames) {
    Random::SetGameSeeds(7);
    gm().ReStart();
    const double restart = Time::timeAsDouble();
    // The two runs restart at different times: the clock, and the grab timer that reads
    // it, are compared from the restart on (a replay starts its clock where the game did).
    auto relative = [restart](nlohmann::json s) {
      s.erase("time");
      if (s.contains("hand")) {
        const double next = s["hand"]["nextEventTime"].get<double>();
        s["hand"]["nextEventTime"] = next == 0.0 ? 0.0 : std::round((next - restart) * 1e4) / 1e4;
      }
      return s;
    };
    std::vector<nlohmann::json> states{relative(PlayState())};
    for (int i = 0; i < frames; ++i) {
      if (i == 10) Input::FingerDown(0, {270.0f, 700.0f});
      Frame();
      states.push_back(relative(PlayState()));
    }
    return states;
  }
};

TEST_F(PlayAgainTest, ARestartAfterAGameRunsAsARestartOfAFreshScene) {
  // A: a whole game first, into the blade and past its board.
  Random::SetGameSeeds(3);
  GameManager& g = LoadPlay();
  Input::FingerDown(0, {270.0f, 700.0f});
  ASSERT_TRUE(RunUntilTrue([&] { return !g.gameState; }, 20.0));
  Input::FingerUp(0);
  Frame(90);
  const std::vector<nlohmann::json> afterGame = RestartAndPlay(240);

  // B: the scene loaded again, restarted at once.
  World::Get().Reset();
  Input::Reset();
  LoadPlay();
  const std::vector<nlohmann::json> afterLoad = RestartAndPlay(240);

  ASSERT_EQ(afterGame.size(), afterLoad.size());
  for (std::size_t i = 0; i < afterGame.size(); ++i)
    ASSERT_EQ(afterGame[i], afterLoad[i]) << "frame " << i << " after the restart";
  EXPECT_GT(afterGame.back()["game"]["currentScore"].get<int>(), 0) << "the hold grabbed";

  // And it starts as a fresh scene starts.
  const nlohmann::json& start = afterGame[0]["game"];
  EXPECT_EQ(start["currentLevel"], 0);
  EXPECT_EQ(start["currentScore"], 0);
  EXPECT_EQ(start["moneyPieces"], LevelFromJson::gameDataList[0].passMoney / 10);
  EXPECT_EQ(start["currentKnife"], gm().Knifes[0].name());
  EXPECT_EQ(start["bossCopy"], "");
  EXPECT_EQ(afterGame[0]["handAnimator"]["state"], "HandIdle");
}

}  // namespace
}  // namespace qh::test
