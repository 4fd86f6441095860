#pragma once
// The desktop backend: an SDL2 window with GL drawing, sound, mouse, touch and keys.
//
// Frames: game time follows the real clock, a long frame (a dragged window) counting as
// at most 0.1 s; vsync where the driver has it, and a sleep to 60 frames a second where
// it has not (Xvfb). Input: touches from a touch screen, or the left mouse button as
// finger 0, both in 540x960 reference pixels through the letterbox; keys; text typed
// while an input field has focus. Sound: the default device, or silence with one log
// line when there is none.
#include <memory>
#include <string>

#include "engine/image/image.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/ui/viewport.h"

namespace qh {

struct WindowConfig {
  std::string title = "Quick Hands";
  int width = 540;
  int height = 960;
  bool vsync = true;
  double maxFps = 60.0;      // 0: no cap (tests, benchmarks)
  double fixedStep = 0.0;    // > 0: every frame is this long in game time (tests)
  bool audio = true;         // open the sound device
  bool hidden = false;       // draw without showing the window (tests)
  int msaaSamples = -1;      // -1: 4 on a GPU, none on a software renderer

  // Hidden, silent, unpaced, every frame one fixed step: what tests draw with.
  static WindowConfig Offscreen(double step = 1.0 / 60.0) {
    WindowConfig c;
    c.hidden = true;
    c.audio = false;
    c.vsync = false;
    c.maxFps = 0.0;
    c.fixedStep = step;
    return c;
  }
};

// What the window adds to the platform contract, for tests and benchmarks.
class WindowPlatform : public Platform {
 public:
  // The last drawn frame, top row first.
  virtual bool ReadFrame(Image& out) = 0;
  virtual Viewport viewport() const = 0;
  virtual FrameStats renderStats() const = 0;
  // Resizes the window (in window units) and waits for the change to land.
  virtual void Resize(int width, int height) = 0;
};

// Null, with error set, when no window can be opened (no display).
std::unique_ptr<Platform> CreateWindowPlatform(const WindowConfig& config, std::string* error);

}  // namespace qh
