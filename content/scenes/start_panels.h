#pragma once
// The start scene's panels, each a full-screen object that dims the menu and holds a
// centred card; each panel's close control is its own direct child (the menu's CloseBtn
// closes the pressed control's parent). The panels start hidden.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/prefab.h"

class MenuSettings;
class StartScript;

namespace qh::content::start {

// A dimmed full-screen panel under parent and its card (the card's parent is the panel).
struct Panel {
  GameObject* panel;
  GameObject* card;
  glm::vec2 cardSize;
  float cardY;  // the card's centre above the screen's centre
};
Panel MakePanel(GameObject* parent, std::string name, glm::vec2 cardSize, float cardY = 0.0f);
// A round close control on the card's top-right corner, a direct child of the panel.
void AddCloseButton(const Panel& panel, std::string name, StartScript* menu);

GameObject* BuildRankingPanel(GameObject* canvas, StartScript* menu);
GameObject* BuildShopPanel(GameObject* canvas, StartScript* menu);
GameObject* BuildSettingsPanel(GameObject* canvas, StartScript* menu, MenuSettings* settings);

// A ranking row: background image, rank, flag, name and score, with its ScoreCell2.
Prefab ScoreCellTemplate();

}  // namespace qh::content::start
