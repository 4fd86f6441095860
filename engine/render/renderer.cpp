/*
 * Draws a frame into the window or into renderbuffers of the same size. Create settles the sample
 * count and initialises the passes; DrawFrame then picks the target, clears it, draws the scene
 * and lays the interface over it. A multisampled frame is resolved into a plain framebuffer, the
 * one BlitToWindow and ReadFrame use, so both depend on the last DrawFrame having kept its
 * picture. All of this, destruction included, needs the GL context to be current.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/render/gl/gl.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gpu.h"
#include "engine/render/gl/scene_pass.h"
#include "engine/render/gl/textures.h"
#include "engine/render/gl/ui_pass.h"

namespace qh {

struct Renderer::Impl {
  RendererOptions options;
  gl::TextureCache textures;
  gl::ScenePass scene;
  gl::UiPass ui;
  gl::SceneList list;
  FrameStats stats;
  int frames = 0;

  // The off-screen frame: drawn multisampled (when asked), resolved into `fbo`, which
  // the window and screenshots read. `kept`: the last frame is there.
  bool kept = false;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  int samples = 0;

  ~Impl() { FreeTargets(); }

  // GL ignores the name 0 in these deletes, so this works when only some targets exist, or none.
  void FreeTargets() {
    GLuint fbos[] = {msFbo, fbo};
    GLuint rbs[] = {msColor, msDepth, color, depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
    msFbo = msColor = msDepth = fbo = color = depth = 0;
    width = height = 0;
  }

  void EnsureTargets(int w, int h) {
    // Storage is reallocated only when the size changes, so steady frames reuse the same targets.
    if (w == width && h == height && fbo) return;
    FreeTargets();
    width = w;
    height = h;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (samples > 1) {
      glGenFramebuffers(1, &msFbo);
      glGenRenderbuffers(1, &msColor);
      glGenRenderbuffers(1, &msDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
      // On refusal samples stays 0 for good, so later resizes don't try again, and drawing goes to
      // the plain framebuffer made above.
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Debug::LogWarning("renderer: multisampled frame refused; drawing without multisampling");
        samples = 0;
        glDeleteFramebuffers(1, &msFbo);
        GLuint rbs[] = {msColor, msDepth};
        glDeleteRenderbuffers(2, rbs);
        msFbo = msColor = msDepth = 0;
      }
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
  }
};

Renderer::Renderer() : impl_(nullptr) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options, std::string* error) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->impl_ = std::make_unique<Impl>();
  r->impl_->options = options;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  int samples = options.msaaSamples;
  // A negative request means choose by the driver's renderer name; if GL returns no name, it
  // counts as hardware and asks for 4.
  if (samples < 0) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    const bool software = renderer.find("llvmpipe") != std::string::npos ||
                          renderer.find("softpipe") != std::string::npos ||
                          renderer.find("SwiftShader") != std::string::npos;
    samples = software ? 0 : 4;
  }
  // Capped by the context: asking for 8 where the limit is 4 gives 4.
  r->impl_->samples = std::min(samples, static_cast<int>(maxSamples));
  // If either pass fails, r goes out of scope and frees what was built; the interface is not
  // initialised once the scene has failed.
  if (!r->impl_->scene.Init(error) || !r->impl_->ui.Init(r->impl_->textures, error)) return nullptr;
  return r;
}

void Renderer::DrawFrame(int fbWidth, int fbHeight, bool keep) {
  Impl& m = *impl_;
  viewport_ = Viewport::Fit(fbWidth, fbHeight);
  // Multisampled frames are kept even when the caller doesn't ask, since they have to be resolved
  // off screen before the window can show them.
  m.kept = keep || m.samples > 1;
  // This may reset samples to 0, so the code below reads m.samples again rather than relying on a
  // value taken earlier.
  if (m.kept) m.EnsureTargets(viewport_.framebufferWidth, viewport_.framebufferHeight);
  m.stats = FrameStats{};
  m.textures.SetScale(viewport_.scale());
  // Called only for its effect on the cache; the returned value isn't needed yet.
  for (const auto& texture : gpu::TakePreparedTextures()) m.textures.Get(texture);
  m.list.Collect();

  // Straight into the window saves a full-screen copy a frame.
  const int width = viewport_.framebufferWidth, height = viewport_.framebufferHeight;
  glBindFramebuffer(GL_FRAMEBUFFER, !m.kept ? 0 : m.samples > 1 ? m.msFbo : m.fbo);
  glViewport(0, 0, width, height);
  // Scissor and write masks also limit glClear, so state left from the previous frame would leave
  // parts of the target uncleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Black bars only where the letterbox leaves them: a software renderer pays for every
  // cleared pixel.
  const bool bars = viewport_.x > 0 || viewport_.y > 0 || viewport_.width < width || viewport_.height < height;
  // glClear ignores the viewport, so this blackens the whole target and not just the bars.
  if (bars) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // GL counts rows from the bottom.
  const int glY = height - viewport_.y - viewport_.height;
  // In a framebuffer 1000 high, a picture 700 high starting 100 from the top gets glY = 200.
  glViewport(viewport_.x, glY, viewport_.width, viewport_.height);
  glDisable(GL_SCISSOR_TEST);
  m.scene.Draw(m.list, m.textures, m.stats, !(m.kept && m.samples > 1));
  // Drawn after the scene to lie above it, and before the resolve so that the copy includes it.
  m.ui.Draw(viewport_, m.textures, m.stats);

  if (m.kept && m.samples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.fbo);
    // GL requires source and destination rectangles of equal size when resolving samples. Depth is
    // left out because only colour is read afterwards.
    glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Let go of textures the game no longer holds, now and then.
  if (++m.frames % 120 == 0) m.textures.Prune();
}

void Renderer::BlitToWindow() {
  Impl& m = *impl_;
  // Does nothing when the last frame was drawn straight into the window.
  if (!m.kept || !m.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer::ReadFrame(Image& out) const {
  const Impl& m = *impl_;
  // On failure out is left untouched.
  if (!m.kept || !m.fbo) return false;
  Image img(m.width, m.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
  // Rows are packed without padding, matching the width * 4 stride used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Bottom row first from GL; the Image wants the top row first.
  const size_t row = static_cast<size_t>(m.width) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from both ends towards the middle: with 5 rows, 0 trades with 4 and 1 with 3, while
  // row 2 stays in place.
  for (int y = 0; y < m.height / 2; ++y) {
    std::uint8_t* a = &img.rgba[static_cast<size_t>(y) * row];
    std::uint8_t* b = &img.rgba[static_cast<size_t>(m.height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Blending can leave partial alpha in the framebuffer, which would make the saved picture
  // see-through.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  out = std::move(img);
  return true;
}

FrameStats Renderer::stats() const { return impl_->stats; }

UIRect Renderer::caretRect() const { return impl_->ui.caretRect(); }

}  // namespace qh
