#include "engine/render/gl/textures.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"

namespace qh::gl {

namespace {

// Which source texels cover each texel of a level of `to` texels made from `from`, and
// how much: the area each one shares with it.
struct Footprint {
  int first = 0;
  float weights[4] = {};
  int count = 0;
};
std::vector<Footprint> Footprints(int from, int to) {
  std::vector<Footprint> out(static_cast<size_t>(to));
  const float k = static_cast<float>(from) / to;
  for (int i = 0; i < to; ++i) {
    const float a = i * k, b = (i + 1) * k;
    Footprint& f = out[static_cast<size_t>(i)];
    f.first = static_cast<int>(a);
    for (int s = f.first; s < from && s < b && f.count < 4; ++s)
      f.weights[f.count++] = (std::min(b, s + 1.0f) - std::max(a, static_cast<float>(s))) / k;
  }
  return out;
}

// The next smaller mipmap level, each texel the average of the texels it covers (a 2x2
// box where the size halves evenly). Made here rather than by glGenerateMipmap, which on
// a software renderer compiles a blit shader at the first texture a run uploads.
Image HalfLevel(const Image& src) {
  Image dst(std::max(1, src.width / 2), std::max(1, src.height / 2));
  const std::vector<Footprint> fx = Footprints(src.width, dst.width), fy = Footprints(src.height, dst.height);
  for (int y = 0; y < dst.height; ++y) {
    const Footprint& ry = fy[static_cast<size_t>(y)];
    for (int x = 0; x < dst.width; ++x) {
      const Footprint& rx = fx[static_cast<size_t>(x)];
      float sum[4] = {};
      for (int j = 0; j < ry.count; ++j)
        for (int i = 0; i < rx.count; ++i) {
          const std::uint8_t* p = src.at(rx.first + i, ry.first + j);
          const float w = rx.weights[i] * ry.weights[j];
          for (int c = 0; c < 4; ++c) sum[c] += p[c] * w;
        }
      std::uint8_t* o = dst.at(x, y);
      for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>(std::min(255.0f, sum[c] + 0.5f));
    }
  }
  return dst;
}

}  // namespace

GLuint UploadImage(const Image& image, bool mipmaps) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  int levels = 1;
  if (mipmaps) {
    Image level;
    const Image* above = &image;
    while (above->width > 1 || above->height > 1) {
      level = HalfLevel(*above);
      glTexImage2D(GL_TEXTURE_2D, levels++, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   level.rgba.data());
      above = &level;
    }
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

TextureCache::TextureCache() {
  Image w(1, 1);
  w.rgba = {255, 255, 255, 255};
  white_ = UploadImage(w, false);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
}

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.id);
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const std::shared_ptr<Texture>& tex) {
  if (!tex) return white_;
  tex->Make(scale_);
  auto it = entries_.find(tex.get());
  // A freed texture's address can be reused by a new one: the weak reference tells them apart.
  if (it != entries_.end() && (it->second.ref.expired() || it->second.ref.lock() != tex)) {
    glDeleteTextures(1, &it->second.id);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it != entries_.end() && it->second.version == tex->version()) return it->second.id ? it->second.id : white_;
  if (it != entries_.end()) glDeleteTextures(1, &it->second.id);
  const Image& img = tex->image();
  Entry e{tex, 0, tex->version()};
  if (img.empty()) {
    entries_[tex.get()] = e;
    return white_;
  }
  if (img.width > maxSize_ || img.height > maxSize_ ||
      img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) {
    Debug::LogWarning("texture " + tex->name() + " cannot be drawn (" + std::to_string(img.width) + "x" +
                      std::to_string(img.height) + "); drawing it white");
    entries_[tex.get()] = e;
    return white_;
  }
  e.id = UploadImage(img, true);
  entries_[tex.get()] = e;
  tex->ReleasePixels();
  return e.id;
}

void TextureCache::Prune() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Gone, or unloaded (or changed) since it was last drawn: a draw uploads it again.
    const std::shared_ptr<Texture> tex = it->second.ref.lock();
    if (!tex || tex->version() != it->second.version) {
      if (it->second.id) glDeleteTextures(1, &it->second.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qh::gl
