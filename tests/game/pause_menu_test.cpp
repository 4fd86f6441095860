// The pause panel: the scene's clock stands while it is open (the knife's cycle, the grab
// timer), it pops in on the run clock meanwhile and takes no press before it shows, its
// switches write the sound settings, "Menu" keeps a beaten best score, and its corner
// button shows only while a game runs.
#include <gtest/gtest.h>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "engine/core/pause.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/pause_menu.h"
#include "play_fixture.h"
#include "profile/prefs_keys.h"

namespace qh::test {
namespace {

class PauseMenuTest : public PlayTest {
 protected:
  void Press(const char* name) {
    std::string error;
    ASSERT_TRUE(PressWhenShown(name, &error)) << error;
  }
};

TEST_F(PauseMenuTest, OpenPanelFreezesTheKnifeAndTheGrabTimerUntilResumed) {
  GameManager& g = LoadPlay();
  Frame(2);
  Input::FingerDown(0, {270.0f, 700.0f});
  Frame(6);  // holding, no grab yet
  Press("PauseBtn");
  Frame();
  ASSERT_TRUE(IsScenePaused());
  ASSERT_TRUE(Active(Ref<GameObject>(Find("PausePanel"))));
  KnifeAI* knife = KnifeAI::_instance.get();
  ASSERT_NE(knife, nullptr);
  const float knifeTime = knife->timeCount();
  const double clock = Time::timeAsDouble();
  const int score = g.currentScore;
  for (int i = 0; i < 180; ++i) Frame();  // three seconds of frames
  EXPECT_EQ(knife->timeCount(), knifeTime);
  EXPECT_EQ(Time::timeAsDouble(), clock);
  EXPECT_EQ(g.currentScore, score) << "a held finger grabs nothing while paused";
  Press("ResumeBtn");
  Frame(40);
  EXPECT_FALSE(IsScenePaused());
  EXPECT_GT(knife->timeCount(), knifeTime);
  EXPECT_GT(g.currentScore, score) << "the hold grabs again";
  Input::FingerUp(0);
}

// Taps on Resume as a player makes them, every frame from the one the panel opens in: the
// paused scene runs no behaviour, yet the panel fades up while the game clock stands, and
// only a tap after it has shown resumes. The second opening pops in again.
TEST_F(PauseMenuTest, ThePanelPopsInWhilePausedAndTakesNoTapBeforeItShows) {
  LoadPlay();
  Frame(2);
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    Press("PauseBtn");
    const Ref<GameObject> panel(Find("PausePanel"));
    ASSERT_TRUE(Active(panel));
    const CanvasGroup* group = panel->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    const glm::vec2 resume = CanvasRectOf(*Find("ResumeBtn")).center();
    const double openedAt = Time::unscaledTime(), clock = Time::timeAsDouble();
    float alpha = 0.0f;
    double resumedAt = -1.0;
    while (resumedAt < 0.0 && Time::unscaledTime() - openedAt < 2.0) {
      const bool shown = group->alpha >= 1.0f && group->interactable;
      EXPECT_GE(group->alpha, alpha) << "the panel fades up, never down, while it opens";
      alpha = group->alpha;
      if (!shown) {
        EXPECT_FALSE(group->blocksRaycasts);
      }
      Input::FingerDown(0, resume);
      Frame();
      Input::FingerUp(0);
      Frame();
      if (!IsScenePaused()) {
        resumedAt = Time::unscaledTime() - openedAt;
        EXPECT_TRUE(shown) << "a tap reached the panel before it showed (alpha " << alpha << ")";
      } else {
        EXPECT_EQ(Time::timeAsDouble(), clock) << "the game clock stands while the panel pops in";
      }
    }
    EXPECT_GT(resumedAt, 0.2) << "the panel never popped in, or took a tap at once";
    EXPECT_LT(resumedAt, 0.6);
    EXPECT_FALSE(Active(panel));
    Frame(10);
  }
}

// The corner button goes with a game: through a level change, not under a finished
// game's boards (its card reaches up under the corner), and back with a new game.
TEST_F(PauseMenuTest, TheCornerButtonShowsOnlyWhileAGameRuns) {
  GameManager& g = LoadPlay(3);
  Frame(2);
  const Ref<GameObject> button(Find("PauseBtn"));
  ASSERT_TRUE(Active(button));
  g.CheatingMode();
  Frame(20);
  ASSERT_FALSE(g.gameState) << "the desk's level change stops play";
  EXPECT_TRUE(Active(button)) << "and the game goes on";
  ASSERT_TRUE(RunUntilTrue([&] { return g.gameState; }, 5.0));
  CutHand();
  Frame();
  EXPECT_FALSE(Active(button));
  std::string error;
  EXPECT_FALSE(UISystem::Press("PauseBtn", &error));
  g.ReStart();
  Frame();
  EXPECT_TRUE(Active(button));
}

// Escape (and the back key, which maps to it) opens the panel and the next press closes
// it, in both play modes; one press is one toggle. After a cut it does nothing.
TEST_F(PauseMenuTest, EscapeOpensThePanelAndTheNextPressClosesItInBothModes) {
  for (const char* scene : {"02_AdultMode", "03_ChildMode"}) {
    SCOPED_TRACE(scene);
    LoadPlay(0, scene);
    Frame(2);
    const Ref<GameObject> panel = Find("PauseMenu")->GetComponent<PauseMenu>()->PausePanel;
    for (int round = 0; round < 2; ++round) {
      Input::KeyPressed(KeyCode::Escape);
      Frame();
      ASSERT_TRUE(IsScenePaused()) << "round " << round;
      EXPECT_TRUE(Active(panel));
      Frame(5);
      EXPECT_TRUE(IsScenePaused()) << "the panel stays open with no further press";
      Input::KeyPressed(KeyCode::Escape);
      Frame();
      EXPECT_FALSE(IsScenePaused()) << "round " << round;
      EXPECT_FALSE(Active(panel));
      Frame(5);
    }
    EXPECT_EQ(CountLogged("pause: open"), CountLogged("pause: resume"));
    CutHand();
    Frame();
    Input::KeyPressed(KeyCode::Escape);
    Frame();
    EXPECT_FALSE(IsScenePaused()) << "nothing to pause once the game is over";
    EXPECT_FALSE(Active(panel));
  }
}

TEST_F(PauseMenuTest, SwitchesWriteTheSoundSettings) {
  LoadPlay();
  Frame(2);
  Press("PauseBtn");
  Frame();
  struct Case {
    const char* button;
    std::string_view key;
    int after;
  };
  for (const Case& c : {Case{"SoundBtn", PrefsKeys::SoundOn, 0}, Case{"SoundBtn", PrefsKeys::SoundOn, 1},
                        Case{"MusicBtn", PrefsKeys::MusicOn, 0}}) {
    Press(c.button);
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, 1), c.after) << c.button;
  }
  EXPECT_EQ(TextOf(Ref<Text>(Find("MusicBtn")->GetComponentInChildren<Text>())), "Music: off");
}

TEST_F(PauseMenuTest, MenuKeepsABeatenBestScoreAndGoesBack) {
  struct Case {
    int best, score, stored;
  };
  for (const Case& c : {Case{0, 120, 120}, Case{500, 120, 500}}) {
    PlayerPrefs::SetInt(PrefsKeys::UserBestScore, c.best);
    GameManager& g = LoadPlay();
    Frame(2);
    g.currentScore = c.score;
    Press("PauseBtn");
    Frame();
    Press("PauseMenuBtn");
    Frame(2);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefsKeys::UserBestScore), c.stored);
    EXPECT_FALSE(IsScenePaused());
    EXPECT_EQ(GameManager::_instance.get(), nullptr) << "the play scene has gone";
  }
}

}  // namespace
}  // namespace qh::test
