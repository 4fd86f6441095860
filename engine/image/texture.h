#pragma once
// Textures and sprites: pictures the game can swap at run time. The pixels stay in
// memory; the renderer uploads them when it first draws them (and again after a change).
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/image/image.h"

namespace qh {

class Texture {
 public:
  Texture(std::string name, Image image) : name_(std::move(name)), image_(std::move(image)) {}
  const std::string& name() const { return name_; }
  const Image& image() const { return image_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  void SetImage(Image image) {
    image_ = std::move(image);
    ++version_;
  }
  // Renderer bookkeeping.
  std::uint64_t version() const { return version_; }

 private:
  std::string name_;
  Image image_;
  std::uint64_t version_ = 1;
};

// A picture for the interface: a texture and the part of it to show (uv rectangle).
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y (from the top), width, height in [0, 1]
};

// A sprite showing the whole of a new texture of this picture; both take the name.
inline std::shared_ptr<Sprite> SpriteOf(std::string name, Image image) {
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::make_shared<Texture>(name, std::move(image));
  sprite->name = std::move(name);
  return sprite;
}

}  // namespace qh
