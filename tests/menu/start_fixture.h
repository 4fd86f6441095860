#pragma once
// The real start scene for the menu, shop and ranking tests: settings in a SQLite file of
// a temp folder and the real leaderboard service on 127.0.0.1 (from the play fixture),
// with presses through the interface's own press path and touches through the pointer.
#include <string>

#include <glm/glm.hpp>

#include "engine/anim/animation.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "game/play_fixture.h"
#include "leaderboard/leader_board_view.h"
#include "leaderboard/score_cell2.h"
#include "menu/shop_ui_controller.h"
#include "menu/start_scene_data.h"
#include "menu/start_script.h"

namespace qh::test {

class StartTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    StartScript::_instance = nullptr;
  }

  // Loads the start scene and runs its first frame (the menu's start-up).
  StartScript& LoadStart() {
    EXPECT_TRUE(SceneManager::LoadSceneNow("01_Start"));
    UISystem::Reset();
    Frame();
    EXPECT_TRUE(StartScript::_instance);
    return *StartScript::_instance;
  }
  StartScript& menu() { return *StartScript::_instance; }

  // A press of the one active control of that name, then the frame that applies it.
  void Press(const std::string& name) {
    std::string error;
    ASSERT_TRUE(UISystem::Press(name, &error)) << error;
    Frame();
  }
  // Opens the shop and runs its start-up.
  ShopUIController& OpenShop() {
    Press("ShopBtn");
    Frame();
    auto* shop = Find("ShopUI")->GetComponent<ShopUIController>();
    EXPECT_NE(shop, nullptr);
    return *shop;
  }
  LeaderBoardView& OpenRanking() {
    Press("RankingBtn");
    Frame();
    return *Find("LeaderBoardView")->GetComponent<LeaderBoardView>();
  }

  // A descendant of any depth, active or not.
  static GameObject* Descendant(GameObject* from, std::string_view name) {
    if (!from) return nullptr;
    for (const auto& c : from->children()) {
      if (c->name == name) return c.get();
      if (GameObject* deeper = Descendant(c.get(), name)) return deeper;
    }
    return nullptr;
  }
  static bool IsActive(const std::string& name) {
    GameObject* go = Find(name);
    return go && go->activeInHierarchy();
  }
  static std::string TextAt(GameObject* go) {
    auto* t = go ? go->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string("<none>");
  }
  static int Stored(std::string_view key) { return PlayerPrefs::GetInt(key, -12345); }

  // A finger that goes down at from, moves to to in steps, and lifts.
  void Drag(glm::vec2 from, glm::vec2 to, int steps = 8) {
    Input::FingerDown(0, from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
      Input::FingerMove(0, glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)));
      Frame();
    }
    Input::FingerUp(0);
    Frame();
  }
};

}  // namespace qh::test
