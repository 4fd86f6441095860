/*
 * Makes the grab's clip on the first call; later calls share that same clip.
 */
#include "content/actors/actor_sounds.h"

#include "content/gen/sounds.h"

namespace qh::content::actors {

std::shared_ptr<AudioClip> GrabSwishClip() {
  static std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>("GrabSwish", gen::MakeGrabSwish());
  return clip;
}

}  // namespace qh::content::actors
