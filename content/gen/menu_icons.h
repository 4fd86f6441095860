#pragma once
// The start menu's small pictures, white on transparent so the interface tints them:
// a gear, a cross, a padlock, a tick, a trophy, a speaker, a music note, and the two
// faces of an on/off switch (these in their own colours).
#include "engine/image/image.h"

namespace qh::gen {

Image MakeGearIcon(int size = 96);
Image MakeCrossIcon(int size = 64);
Image MakeLockIcon(int size = 96);
Image MakeTickIcon(int size = 64);
Image MakeTrophyIcon(int size = 96);
Image MakeSpeakerIcon(int size = 64);
Image MakeNoteIcon(int size = 64);
// An on/off switch, 2:1: a grey track with the knob at the left, or green with it at the right.
Image MakeSwitchFace(bool on, int height = 52);

}  // namespace qh::gen
