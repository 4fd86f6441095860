#include "engine/render/gl/textures.h"

#include <vector>

#include "engine/core/log.h"

namespace qh::gl {

GLuint UploadImage(const Image& image, bool mipmaps) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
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
  if (tex) tex->Make(scale_);
  if (!tex || tex->image().empty()) return white_;
  const Image& img = tex->image();
  auto it = entries_.find(tex.get());
  // A freed texture's address can be reused by a new one: the weak reference tells them apart.
  if (it != entries_.end() && (it->second.ref.expired() || it->second.ref.lock() != tex)) {
    glDeleteTextures(1, &it->second.id);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it != entries_.end() && it->second.version == tex->version()) return it->second.id ? it->second.id : white_;
  if (img.width > maxSize_ || img.height > maxSize_ ||
      img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) {
    Debug::LogWarning("texture " + tex->name() + " cannot be drawn (" + std::to_string(img.width) + "x" +
                      std::to_string(img.height) + "); drawing it white");
    Entry e{tex, 0, tex->version()};
    if (it != entries_.end()) glDeleteTextures(1, &it->second.id);
    entries_[tex.get()] = e;
    return white_;
  }
  if (it != entries_.end()) glDeleteTextures(1, &it->second.id);
  Entry e{tex, UploadImage(img, true), tex->version()};
  entries_[tex.get()] = e;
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
