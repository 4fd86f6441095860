#pragma once
// The browser backend: WebGL2 on the page's canvas, frames on the browser's animation
// frame, touches (several fingers) and the mouse as finger 0, keys, Web Audio.
//
// The canvas fills the page at the device's pixel ratio and the game takes its shape as
// in the desktop window (a tall phone filled, a wider screen letterboxed), its interface
// kept clear of the phone's notch and bars by the page's safe-area insets; the page never
// scrolls or zooms under a finger. While an
// input field has focus, a hidden text input of the page has it too, so the phone's own
// keyboard and input methods type into the game. A hidden tab pauses: no frames run, held
// touches are cancelled, sound is suspended, and game time does not jump on return.
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/platform.h"
#include "engine/render/renderer.h"

namespace qh {

struct WebConfig {
  std::string canvas = "#canvas";
  std::string textInput = "qh-text";  // id of the page's hidden <input>
  std::string safeArea = "#qh-safe";  // an element the page pads by env(safe-area-inset-*)
  bool audio = true;
};

class WebPlatform : public Platform {
 public:
  virtual FrameStats renderStats() const = 0;
};

// Null, with error set, when the page has no WebGL2.
std::unique_ptr<WebPlatform> CreateWebPlatform(const WebConfig& config, std::string* error);

// Calls `frame` on every animation frame until it returns false. Returns at once; the
// browser's event loop drives the frames.
void RunOnAnimationFrames(std::function<bool()> frame);

}  // namespace qh
