#include "engine/anim/anim_registry.h"

namespace qh::anim {
std::vector<Animator*>& Animators() {
  static std::vector<Animator*> list;
  return list;
}
std::vector<Animation*>& Animations() {
  static std::vector<Animation*> list;
  return list;
}
}  // namespace qh::anim
