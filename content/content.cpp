#include "content/content.h"

#include "content/scenes/scenes.h"

namespace qh::content {

void RegisterContent() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterScenes();
}

const char* StartSceneName() { return "01_Start"; }

}  // namespace qh::content
