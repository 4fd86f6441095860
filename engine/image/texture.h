#pragma once
// Textures and sprites: pictures the game can swap at run time. The renderer uploads a
// texture when it first draws it (and again after a change).
// A texture may instead be made on demand: its maker runs when the pixels are first
// needed, sized for the frame that shows it, and again after Unload. Once the GPU holds a
// made texture its pixels are let go; the maker makes them again should another GPU copy
// be needed. Pixels given without a maker stay in memory: nothing could remake them.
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
  // 540x960, 2 at 1080x1920), so a picture can be made as fine as it will be seen. It
  // must give the same picture for the same scale every time.
  using Maker = std::function<Image(float scale)>;

  Texture(std::string name, Image image);
  Texture(std::string name, Maker make);
  const std::string& name() const { return name_; }
  // The pixels: empty before the maker has run (or since Unload); pixels let go after an
  // upload are made again here.
  const Image& image() const;
  // Kept while the pixels are let go.
  int width() const { return width_; }
  int height() const { return height_; }
  // New pixels; a maker stays to make the picture again after Unload.
  void SetImage(Image image);
  // Runs the maker when there are no pixels yet (or since Unload); true when it ran.
  bool Make(float scale);
  // Lets the pixels go (the renderer frees its copy too); a maker makes them again when
  // next needed. A texture without a maker keeps its pixels: nothing could remake them.
  void Unload();
  // The GPU holds the picture now: pixels a maker can make again leave memory, while the
  // texture stays made.
  void ReleasePixels();
  bool made() const { return made_; }
  bool hasMaker() const { return static_cast<bool>(make_); }
  bool hasPixels() const { return made_ && !released_; }
  // The scale the maker last ran for (0 before it has run).
  float madeScale() const { return madeScale_; }
  // Renderer bookkeeping.
  std::uint64_t version() const { return version_; }

 private:
  std::string name_;
  mutable Image image_;
  Maker make_;
  bool made_ = false;
  mutable bool released_ = false;  // made, but the pixels are on the GPU only
  float madeScale_ = 0.0f;
  int width_ = 0, height_ = 0;
  std::uint64_t version_ = 1;
};

// A picture for the interface: a texture and the part of it to show (uv rectangle).
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y (from the top), width, height in [0, 1]
};

// Pixels a picture needs to show `reference` pixels of the 540x960 frame sharp in frames of
// `scale` (a maker's argument); at least one.
int ScaledPixels(float reference, float scale);

// A sprite showing the whole of a new texture of this picture (or made by this maker);
// both take the name.
std::shared_ptr<Sprite> SpriteOf(std::string name, Image image);
std::shared_ptr<Sprite> SpriteOf(std::string name, Texture::Maker make);

}  // namespace qh
