/*
 * Start copies the warning into the label, if one is set.
 */
#include "devtools/test_string.h"

#include "game/game_manager.h"

void TestString::Start() {
  if (text) text->text = GameManager::kNoNetworkWarning;
}
