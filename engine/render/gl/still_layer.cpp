#include "engine/render/gl/still_layer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"

namespace qh::gl {
namespace {

// Half a second unchanged before a renderer that has moved joins: a thing that moves now
// and then does not cost a redraw of the layer each time it stops.
constexpr int kSettleFrames = 30;
// One that has not changed since it appeared (the notes of a new game) joins after a few
// frames: otherwise every new game draws each of them on its own for half a second.
constexpr int kNewcomerSettleFrames = 4;
// Two seconds unused before the layer's memory goes.
constexpr int kKeepUnusedFrames = 120;

// Each pixel takes the layer's colour (and depth) at the same place, unfiltered, so the
// copy is exact. On a software renderer a shader that writes depth costs about as much
// again as one that copies colour, so depth goes only to the places where something is
// drawn over a still surface that could hide it; the rest of the view takes colour alone,
// and only where nothing opaque has been drawn since.
// The places are rectangles given in clip space.
constexpr const char* kCopyPlacesVs = R"(
layout(location = 0) in vec2 aPos;
void main() {
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";
// One triangle over the whole viewport on the far plane: it passes where the depth is
// still as cleared.
constexpr const char* kCopyColorVs = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
// Colour, and depth too where DEPTH is defined. A slid picture takes its edge pixels
// again where the slide uncovers the frame's side.
constexpr const char* kCopyFs = R"(
uniform highp sampler2D uColor;
uniform highp sampler2D uDepth;
uniform ivec2 uShift;
out vec4 fragColor;
void main() {
  ivec2 p = clamp(ivec2(gl_FragCoord.xy) - uShift, ivec2(0), textureSize(uColor, 0) - 1);
  fragColor = texelFetch(uColor, p, 0);
#ifdef DEPTH
  gl_FragDepth = texelFetch(uDepth, p, 0).r;
#endif
}
)";
// Depth goes to the whole view at once past this share of it.
constexpr float kWholeDepthShare = 0.7f;
// Cells of the places that take depth, in pixels.
constexpr int kDepthCell = 16;

// How a depth format is given to glTexImage2D.
void DepthUpload(GLenum format, GLenum* pixelFormat, GLenum* type) {
  *pixelFormat = format == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT;
  *type = format == GL_DEPTH24_STENCIL8 ? GL_UNSIGNED_INT_24_8 : format == GL_DEPTH_COMPONENT32F ? GL_FLOAT : GL_UNSIGNED_INT;
}

// Allocates storage without contents. The filters are set because GL's default minifying filter
// expects mipmaps, and without them the texture would be incomplete. The texture stays bound
// afterwards, so Ensure saves and restores the binding around the calls.
void MakeTexture(GLuint texture, GLenum internalFormat, int width, int height, GLenum format, GLenum type) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, nullptr);
}

}  // namespace

// Takes a snapshot by value, so a later change to the renderer shows up as a difference. The
// version numbers stand beside the pointers because the same mesh or texture object can get new
// contents at the same address. Without a material, the material's fields keep their defaults.
MeshLook MeshLook::Of(const MeshRenderer& r) {
  MeshLook l;
  l.model = r.transform().localToWorldMatrix();
  l.mesh = r.mesh.get();
  l.meshVersion = r.mesh ? r.mesh->version() : 0;
  l.material = r.material.get();
  if (const Material* m = r.material.get()) {
    l.texture = m->mainTexture.get();
    l.textureVersion = m->mainTexture ? m->mainTexture->version() : 0;
    l.uvST = {m->mainTextureScale, m->mainTextureOffset};
    l.specular = {m->specular, m->shininess};
    l.unlit = m->unlit;
    l.doubleSided = m->doubleSided;
  }
  l.color = r.color();
  return l;
}

// Exact comparison with no tolerance: the smallest drift in the matrix or colour restarts the
// count in Still.
bool MeshLook::operator==(const MeshLook& o) const {
  return model == o.model && mesh == o.mesh && meshVersion == o.meshVersion && material == o.material &&
         texture == o.texture && textureVersion == o.textureVersion && color == o.color && uvST == o.uvST &&
         specular == o.specular && unlit == o.unlit && doubleSided == o.doubleSided;
}

bool LayerView::operator==(const LayerView& o) const {
  return viewProj == o.viewProj && cameraPos == o.cameraPos && lightDir == o.lightDir && lightColor == o.lightColor &&
         ambient == o.ambient && background == o.background && std::equal(viewport, viewport + 4, o.viewport);
}

StillLayer::~StillLayer() {
  Free();
  GLuint vaos[] = {copyVao_, placesVao_};
  glDeleteVertexArrays(2, vaos);
  if (placesVbo_) glDeleteBuffers(1, &placesVbo_);
}

bool StillLayer::Init(std::string* error) {
  const std::string withDepth = std::string("#define DEPTH\n") + kCopyFs;
  if (!copyPlaces_.Build("still copy", kCopyPlacesVs, withDepth.c_str(), error) ||
      !copyColor_.Build("still colour copy", kCopyColorVs, kCopyFs, error))
    return false;
  copyPlaces_.Use();
  glUniform1i(copyPlaces_.Loc("uColor"), 0);
  glUniform1i(copyPlaces_.Loc("uDepth"), 1);
  copyColor_.Use();
  glUniform1i(copyColor_.Loc("uColor"), 0);
  glGenVertexArrays(1, &copyVao_);
  glGenVertexArrays(1, &placesVao_);
  glGenBuffers(1, &placesVbo_);
  glBindVertexArray(placesVao_);
  glBindBuffer(GL_ARRAY_BUFFER, placesVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

// Also serves a layer that was never made or only half made, as GL ignores the name 0 when
// deleting textures. Clearing valid_ makes the next Prepare redraw everything; the still counts in
// tracked_ are kept.
void StillLayer::Free() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  GLuint textures[] = {color_, depth_};
  glDeleteTextures(2, textures);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
  valid_ = false;
  held_.clear();
}

void StillLayer::BeginFrame(const LayerView& view) {
  if (view == lastView_) return;
  lastView_ = view;
  for (auto& [renderer, t] : tracked_) t.stillFrames = 0;
}

bool StillLayer::Still(const MeshRenderer& r, const MeshLook& look) {
  Tracked& t = tracked_[&r];
  if (t.seen != 0 && t.look == look) {
    ++t.stillFrames;
  } else {
    if (t.seen != 0) t.moved = true;
    t.look = look;
    t.stillFrames = 0;
  }
  t.seen = frame_ + 1;
  return t.stillFrames >= (t.moved ? kSettleFrames : kNewcomerSettleFrames);
}

void StillLayer::EndFrame(bool used) {
  ++frame_;
  for (auto it = tracked_.begin(); it != tracked_.end();)
    it = it->second.seen == frame_ ? std::next(it) : tracked_.erase(it);
  // Consecutive unused frames only: one use sets the count back to 0, and the 121st unused frame
  // in a row frees the layer.
  unusedFrames_ = used ? 0 : unusedFrames_ + 1;
  if (unusedFrames_ > kKeepUnusedFrames && fbo_) Free();
}

bool StillLayer::Ensure(int width, int height, GLenum depthFormat) {
  if (fbo_ && width == width_ && height == height_ && depthFormat == depthFormat_) return true;
  Free();
  glGenFramebuffers(1, &fbo_);
  glGenTextures(1, &color_);
  glGenTextures(1, &depth_);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  MakeTexture(color_, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
  GLenum pixelFormat = 0, type = 0;
  DepthUpload(depthFormat, &pixelFormat, &type);
  MakeTexture(depth_, depthFormat, width, height, pixelFormat, type);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                         GL_TEXTURE_2D, depth_, 0);
  const bool known = complete_.width == width && complete_.height == height && complete_.depthFormat == depthFormat;
  const bool complete = known || glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
  if (!complete) {
    Free();
    return false;
  }
  complete_ = {0, width, height, depthFormat};
  width_ = width;
  height_ = height;
  depthFormat_ = depthFormat;
  return true;
}

GLenum StillLayer::TargetDepthFormat(int width, int height) {
  if (asked_.target == target_ && asked_.width == width && asked_.height == height) return asked_.depthFormat;
  // The copy takes depth only between buffers of the same kind: match the target's. An
  // attachment is asked about only when it is there (WebGL complains otherwise).
  auto ask = [](GLenum attachment, GLenum what) {
    GLint type = GL_NONE, value = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, what, &value);
    return value;
  };
  const GLenum depthName = target_ ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
  const GLint depthBits = ask(depthName, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
  const GLint depthType = ask(depthName, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE);
  const GLint stencilBits = ask(target_ ? GL_STENCIL_ATTACHMENT : GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
  GLenum format = 0;
  if (depthBits == 24) format = stencilBits == 8 ? GL_DEPTH24_STENCIL8 : stencilBits == 0 ? GL_DEPTH_COMPONENT24 : 0;
  else if (depthBits == 32 && stencilBits == 0 && depthType == GL_FLOAT) format = GL_DEPTH_COMPONENT32F;
#ifdef GL_DEPTH_COMPONENT32
  else if (depthBits == 32 && stencilBits == 0) format = GL_DEPTH_COMPONENT32;
#endif
  asked_ = {target_, width, height, format};
  return format;
}

StillLayer::Redraw StillLayer::Prepare(const std::vector<const MeshRenderer*>& members, const LayerView& view,
                                       const RectOf& rectOf) {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_);
  const GLint* fb = view.viewport;
  const int width = fb[0] + fb[2], height = fb[1] + fb[3];
  const GLenum format = TargetDepthFormat(width, height);
  if (!format || !Ensure(width, height, format)) {
    usable_ = false;
    Debug::LogWarning("renderer: the target's depth cannot be copied; still surfaces are drawn every frame");
    return Redraw::kNone;
  }
  // What left the layer (or changed) is cleared and redrawn within its old rectangle;
  // what joined is drawn over the layer. A new view redraws it all.
  std::vector<Held> now;
  now.reserve(members.size());
  for (const MeshRenderer* r : members) {
    Held h{r, tracked_[r].look, {}, false};
    h.bounded = rectOf(*r, &h.rect);
    now.push_back(h);
  }
  joined_.clear();
  bool full = !valid_ || !(heldView_ == view);
  GLint x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
  bool left = false;
  if (!full) {
    auto holds = [](const std::vector<Held>& set, const Held& h) {
      for (const Held& o : set)
        if (o.renderer == h.renderer && o.look == h.look) return true;
      return false;
    };
    for (const Held& h : held_) {
      if (holds(now, h)) continue;
      left = true;
      if (!h.bounded) full = true;
      x0 = std::min(x0, h.rect.x);
      y0 = std::min(y0, h.rect.y);
      x1 = std::max(x1, h.rect.x + h.rect.width);
      y1 = std::max(y1, h.rect.y + h.rect.height);
    }
    for (const Held& h : now)
      if (!holds(held_, h)) joined_.push_back(h.renderer);
    if (!left && joined_.empty()) return Redraw::kNone;
  }
  held_ = std::move(now);
  heldView_ = view;
  valid_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
  if (full) {
    joined_.clear();
    glScissor(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return Redraw::kAll;
  }
  if (!left) {
    glDisable(GL_SCISSOR_TEST);
    return Redraw::kJoined;
  }
  const GLint* v = view.viewport;
  x0 = std::max(x0, v[0]);
  y0 = std::max(y0, v[1]);
  x1 = std::min(x1, v[0] + v[2]);
  y1 = std::min(y1, v[1] + v[3]);
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return Redraw::kPatch;
}

// Joined surfaces may lie outside the patch, so the scissor must be off before they are drawn.
void StillLayer::EndPatch() { glDisable(GL_SCISSOR_TEST); }

void StillLayer::Drawn() {
  glDisable(GL_SCISSOR_TEST);
  valid_ = true;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
}

bool StillLayer::CopyDepth(const std::vector<ScreenRect>& drawnOver, int shiftX, int shiftY) {
  // The formats were matched when the layer was made, so the copy is taken on trust;
  // with the GPU checks on, a refusal still turns the layer off.
  if (DebugChecks())
    while (glGetError() != GL_NO_ERROR) {
    }
  const GLint* v = heldView_.viewport;
  glEnable(GL_SCISSOR_TEST);
  glScissor(v[0], v[1], v[2], v[3]);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  const ScreenRect view{v[0], v[1], v[2], v[3]};
  std::vector<ScreenRect> places = CoverRects(drawnOver, view, kDepthCell);
  long long area = 0;
  for (const ScreenRect& r : places) area += static_cast<long long>(r.width) * r.height;
  if (area > kWholeDepthShare * static_cast<float>(view.width) * static_cast<float>(view.height)) places = {view};
  if (!places.empty()) {
    quads_.clear();
    for (const ScreenRect& r : places) {
      const float x0 = 2.0f * static_cast<float>(r.x - v[0]) / static_cast<float>(v[2]) - 1.0f;
      const float y0 = 2.0f * static_cast<float>(r.y - v[1]) / static_cast<float>(v[3]) - 1.0f;
      const float x1 = 2.0f * static_cast<float>(r.x + r.width - v[0]) / static_cast<float>(v[2]) - 1.0f;
      const float y1 = 2.0f * static_cast<float>(r.y + r.height - v[1]) / static_cast<float>(v[3]) - 1.0f;
      quads_.insert(quads_.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_ALWAYS);
    copyPlaces_.Use();
    glUniform2i(copyPlaces_.Loc("uShift"), shiftX, shiftY);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    glBindVertexArray(placesVao_);
    glBindBuffer(GL_ARRAY_BUFFER, placesVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads_.size() * sizeof(float)), quads_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads_.size() / 2));
    // Unbound again: the layer is drawn into later while these units are free to sample.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDepthFunc(GL_LEQUAL);
    if (cull) glEnable(GL_CULL_FACE);
  }
  if (!DebugChecks() || glGetError() == GL_NO_ERROR) return true;
  usable_ = false;
  Debug::LogWarning("renderer: the target refused the still surfaces' copy; they are drawn every frame");
  Free();
  return false;
}

void StillLayer::CopyColor(int shiftX, int shiftY) {
  const GLboolean cull = glIsEnabled(GL_CULL_FACE);
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_EQUAL);
  glDepthMask(GL_FALSE);
  copyColor_.Use();
  glUniform2i(copyColor_.Loc("uShift"), shiftX, shiftY);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glBindVertexArray(copyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  if (cull) glEnable(GL_CULL_FACE);
}

}  // namespace qh::gl
