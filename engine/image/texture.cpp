/*
 * Holds a picture that is either given outright or produced by a maker, and tracks whether it is
 * made and whether its pixels are in memory. Make and SetImage fill it, Unload returns it to
 * unmade, and ReleasePixels drops only the pixels, which image() then restores through the maker.
 */
#include "engine/image/texture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qh {

Texture::Texture(std::string name, Image image)
    : name_(std::move(name)), image_(std::move(image)), made_(true), width_(image_.width), height_(image_.height) {}

Texture::Texture(std::string name, Maker make) : name_(std::move(name)), make_(std::move(make)) {}

const Image& Texture::image() const {
  // Only ReleasePixels sets this flag, and only with a maker present, so make_ can be called here.
  // The version stays as it was, since the picture has not changed.
  if (released_) {
    // Pixels set by hand carry no scale: they are made again at the reference size.
    image_ = make_(madeScale_ > 0.0f ? madeScale_ : 1.0f);
    released_ = false;
  }
  return image_;
}

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  width_ = image_.width;
  height_ = image_.height;
  made_ = true;
  released_ = false;
  ++version_;
}

bool Texture::Make(float scale) {
  // A made texture keeps its first scale; Unload it to make it at another.
  if (made_ || !make_) return false;
  madeScale_ = scale;
  SetImage(make_(scale));
  return true;
}

void Texture::Unload() {
  if (!made_ || !make_) return;
  image_ = Image();
  width_ = height_ = 0;
  made_ = false;
  released_ = false;
  ++version_;
}

void Texture::ReleasePixels() {
  if (!made_ || !make_ || released_) return;
  image_ = Image();
  released_ = true;
}

// Rounds to nearest: 15 at scale 1.5 gives 23, while 3 at scale 0.1 rounds to 0 and is raised to
// 1.
int ScaledPixels(float reference, float scale) { return std::max(1, static_cast<int>(std::lround(reference * scale))); }

std::shared_ptr<Sprite> SpriteOf(std::string name, Image image) {
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::make_shared<Texture>(name, std::move(image));
  sprite->name = std::move(name);
  return sprite;
}

std::shared_ptr<Sprite> SpriteOf(std::string name, Texture::Maker make) {
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::make_shared<Texture>(name, std::move(make));
  sprite->name = std::move(name);
  return sprite;
}

}  // namespace qh
