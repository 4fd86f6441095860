#pragma once
// The desktop backend: an SDL2 window with GL drawing, sound, mouse, touch and keys.
#include <memory>
#include <string>

#include "engine/platform/platform.h"

namespace qh {

struct WindowConfig {
  std::string title = "Quick Hands";
  int width = 540;
  int height = 960;
};

// Null, with error set, when no window can be opened (no display).
std::unique_ptr<Platform> CreateWindowPlatform(const WindowConfig& config, std::string* error);

}  // namespace qh
