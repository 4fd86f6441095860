#pragma once
// On each banknote of the money stack: lays the note a little off square, by its place in
// the stack, so the stack reads as bundles of notes and not as one block. Notes come in
// bundles; each bundle turns its own way and the notes in it barely differ. Only the turn
// about the upright changes: where the game put the note stays as it is.
#include "engine/core/behaviour.h"

class StackedNote : public qh::Behaviour {
  QH_TYPE(StackedNote)
 public:
  float step = 0.002f;    // height between notes
  int bundle = 10;        // notes a bundle
  float baseYaw = 3.0f;   // degrees, the whole stack's
  float bundleYaw = 4.5f; // degrees a bundle may turn either way
  float noteYaw = 0.0f;   // and a note within it

  void Start() override;

  // The turn of the note at this place, the same every time.
  static float YawAt(int index, int bundle, float baseYaw, float bundleYaw, float noteYaw);
};
