/*
 * Keeps the two shared player lists, each built on its first use.
 */
#include "engine/anim/anim_registry.h"

namespace qh::anim {
LiveList<Animator>& Animators() {
  static LiveList<Animator> list;
  return list;
}
LiveList<Animation>& Animations() {
  static LiveList<Animation> list;
  return list;
}
}  // namespace qh::anim
