#pragma once
// GPU copies of Textures, made when first drawn and remade after Texture::SetImage. The
// cache holds weak references: a texture the game has let go of is freed at the next Prune.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/gl/gl.h"

#include "engine/image/image.h"
#include "engine/image/texture.h"

namespace qh::gl {

// Uploads an Image as a mipmapped RGBA texture. Texture coordinate v = 0 is the Image's
// first (top) row, as the generators and their previews sample it.
GLuint UploadImage(const Image& image, bool mipmaps);

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL texture for tex, made first if it is made on demand; a plain white one for
  // null or empty textures.
  GLuint Get(const std::shared_ptr<Texture>& tex);
  // The scale of the frames being drawn (frame-buffer pixels per reference pixel).
  void SetScale(float scale) { scale_ = scale; }
  GLuint white() const { return white_; }
  void Prune();
  int size() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    std::weak_ptr<Texture> ref;
    GLuint id = 0;
    std::uint64_t version = 0;
  };
  std::unordered_map<const Texture*, Entry> entries_;
  GLuint white_ = 0;
  GLint maxSize_ = 2048;
  float scale_ = 1.0f;
};

}  // namespace qh::gl
