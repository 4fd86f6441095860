#pragma once
// Textures and sprites: pictures the game can swap at run time. The pixels stay in
// memory; the renderer uploads them when it first draws them (and again after a change).
// A texture may instead be made on demand: its maker runs when the pixels are first
// needed, sized for the frame that shows it, and again after Unload.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/image/image.h"

namespace qh {

class Texture {
 public:
  // `scale`: frame-buffer pixels per reference pixel of the frame it is made for (1 at
  // 540x960, 2 at 1080x1920), so a picture can be made as fine as it will be seen.
  using Maker = std::function<Image(float scale)>;

  Texture(std::string name, Image image) : name_(std::move(name)), image_(std::move(image)), made_(true) {}
  Texture(std::string name, Maker make) : name_(std::move(name)), make_(std::move(make)) {}
  const std::string& name() const { return name_; }
  const Image& image() const { return image_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  void SetImage(Image image) {
    image_ = std::move(image);
    made_ = true;
    ++version_;
  }
  // Runs the maker when there are no pixels yet (or since Unload); true when it ran.
  bool Make(float scale) {
    if (made_ || !make_) return false;
    madeScale_ = scale;
    SetImage(make_(scale));
    return true;
  }
  // Lets the pixels go (the renderer frees its copy too); a maker makes them again when
  // next needed. A texture without a maker keeps its pixels: nothing could remake them.
  void Unload() {
    if (!made_ || !make_) return;
    image_ = Image();
    made_ = false;
    ++version_;
  }
  bool made() const { return made_; }
  bool hasMaker() const { return static_cast<bool>(make_); }
  // The scale the maker last ran for (0 before it has run).
  float madeScale() const { return madeScale_; }
  // Renderer bookkeeping.
  std::uint64_t version() const { return version_; }

 private:
  std::string name_;
  Image image_;
  Maker make_;
  bool made_ = false;
  float madeScale_ = 0.0f;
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
