#include "engine/platform/sdl/window_platform.h"

namespace qh {

std::unique_ptr<Platform> CreateWindowPlatform(const WindowConfig&, std::string* error) {
  if (error) *error = "the window platform is not built yet";
  return nullptr;
}

}  // namespace qh
