#pragma once
// A developer scene loaded in a play test bench (real leaderboard service, real settings
// file in a temp folder), with key presses and lookups by object name.
#include <initializer_list>
#include <string>

#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "game/play_fixture.h"

namespace qh::test {

class DevSceneTest : public PlayTest {
 protected:
  void Load(const char* scene) {
    ASSERT_TRUE(SceneManager::LoadSceneNow(scene));
    Frame();  // Start of every behaviour
  }
  // Keys going down together in the next frame.
  void Press(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) Input::KeyPressed(k);
    Frame();
  }
  void PressControl(const char* name) {
    std::string error;
    ASSERT_TRUE(UISystem::Press(name, &error)) << error;
  }
  template <class T>
  T* On(const char* object) {
    GameObject* o = Find(object);
    EXPECT_NE(o, nullptr) << object;
    return o ? o->GetComponent<T>() : nullptr;
  }
  std::string TextOf(const char* object) {
    Text* t = On<Text>(object);
    return t ? t->text : std::string();
  }
};

}  // namespace qh::test
