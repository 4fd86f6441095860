#pragma once
// The actors' templates: hands (as resources "Hands/<name>", tagged "Hands"), knives and
// bosses (tagged "Weapon"), and the effects a knife leaves behind.
//
// Hand animator: states "HandIdle" (default), "handMoveAni" (the grab, back to "HandIdle"
// at its end), "HandCutOff", "HandCutOffIdle" (left for "HandIdle" when "BackIdle" is
// true), "HandNextLevel"; bool "BackIdle".
// Knife animator: "KnifeRest" (default), "KnifeAppear", "KnifeReady" (goes on to
// "KnifeReadyIdle" by itself), "KnifeReadyIdle", "KnifeCut", "KnifeCut2", "KniNextLevel";
// all end back in "KnifeRest".
#include <string>
#include <vector>

#include "engine/core/prefab.h"

namespace qh::content {

// Ordinary knives in the game's `Knifes` order (element 0 is the first level's); at least 5.
std::vector<qh::Prefab> KnifeTemplates(bool childMode);
// Bosses in order of appearance; exactly 6.
std::vector<qh::Prefab> BossTemplates(bool childMode);
// Effect templates, named "Sparks" and "BloodPoolGrowing"; each removes itself.
qh::Prefab SparksTemplate(bool childMode = false);
qh::Prefab BloodPoolTemplate(bool childMode = false);
// Registers "Hands/<name>" for every hand the shop knows ("Hand01_Base", "Hand01", ...).
void RegisterHandResources();
// The names registered by RegisterHandResources, in shop order.
std::vector<std::string> HandResourceNames();

// Where the actors stand on the desk (world units, desk top at y = 0, the player at +z).
// Knives, hands and effects carry their places in their templates; the play scene puts
// "MoneyManager" at the money spot so a grab's reach ends on the stack, and the desk's
// collider top at y = 0 (blades bite 2 mm into it; hands keep 4 mm above it).
struct ActorLayout {
  float moneyX, moneyZ;         // bottom of the banknote stack
  float weaponsX, weaponsZ;     // middle of the knife's edge, on its cutting line
  float bossCopyX, bossCopyZ;   // the same for the knives' parents; any place will do
};
ActorLayout DefaultActorLayout();

}  // namespace qh::content
