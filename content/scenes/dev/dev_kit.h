#pragma once
// The frame every developer scene shares: a dark background, a title and the keys it
// answers at the top, and the last lines of the log at the bottom, since most of these
// scenes speak only through the log.
#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/text.h"

namespace qh::content::dev {

// Adds the camera (unless the scene brings its own), the canvas and, for scenes that log,
// the log panel; returns the canvas.
GameObject* DevScreen(Scene& scene, const std::string& title, const std::string& keys, bool camera = true,
                      bool logPanel = true);

// A label that shows what `source` says, every frame.
class DevReadout final : public Behaviour {
  QH_TYPE(DevReadout)
 public:
  Ref<Text> text;
  std::function<std::string()> source;
  void Update() override {
    if (text && source) text->text = source();
  }
};
Text* Readout(GameObject* canvas, const std::string& name, float y, std::function<std::string()> source);

}  // namespace qh::content::dev
