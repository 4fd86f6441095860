#include <algorithm>

#include "content/gen/hands.h"
#include "content/gen/render_model.h"

namespace qh::gen {

Image RenderHandIcon(std::string_view name, int size) {
  size = std::clamp(size, 8, 1024);
  const Model hand = MakeHand(name);
  // Seen from the player's side, slightly tilted, as in the game; the frame holds the
  // hand and the start of the forearm, which runs off the bottom edge.
  RenderView v;
  v.forward = glm::normalize(glm::vec3(0.0f, -1.0f, -0.45f));
  v.up = glm::vec3(0.0f, 0.0f, -1.0f);
  v.fitBox = true;
  v.boxMin = glm::vec3(-0.17f, 0.0f, -0.43f);
  v.boxMax = glm::vec3(0.12f, 0.06f, 0.16f);
  v.margin = 0.02f;
  return RenderModel(hand, size, size, v);
}

}  // namespace qh::gen
