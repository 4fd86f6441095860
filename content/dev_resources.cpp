/*
 * Registers numbered test textures as path and maker pairs; the first path being present stops a
 * repeat call. Each maker copies its path and number, so it outlives the loop.
 */
#include "content/dev_resources.h"

#include <memory>
#include <string>

#include "content/gen/test_textures.h"
#include "engine/assets/resources.h"
#include "engine/image/texture.h"

namespace qh::content {

void RegisterDevResources() {
  if (Resources::Exists<Texture>("Textures/Texture1")) return;
  for (int n = 1; n <= gen::kTestTextureCount; ++n) {
    const std::string path = "Textures/Texture" + std::to_string(n);
    Resources::Register<Texture>(path, [path, n] { return std::make_shared<Texture>(path, gen::MakeTestTexture(n)); });
  }
}

}  // namespace qh::content
