#pragma once
// The GL renderer: draws the loaded scenes and the interface straight into the window, or,
// when the frame is multisampled or will be read back after the swap (screenshots,
// tests), into an off-screen frame of the window's size that is then copied to the window
// and still reads exactly what the player was shown.
//
// Needs a current OpenGL 3.3 core context (everything used is also in GLES 3.0).
#include <memory>
#include <string>

#include "engine/image/image.h"
#include "engine/ui/viewport.h"
#include "engine/ui/rect_transform.h"

namespace qh {

struct RendererOptions {
  // 0 or 1: no multisampling; -1: 4 on a GPU, none on a software rasteriser (llvmpipe),
  // where it would more than double the frame time.
  int msaaSamples = -1;
};

struct FrameStats {
  int drawCalls = 0;
  int meshes = 0;
  int shadows = 0;
  int particles = 0;
  int uiQuads = 0;
  int textTextures = 0;
};

class Renderer {
 public:
  // Null, with error set, when the context cannot run our shaders.
  static std::unique_ptr<Renderer> Create(const RendererOptions& options, std::string* error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The whole frame: letterbox, camera clear, 3D, interface, immediate-mode labels. The
  // backend has set the Screen for this frame's size (Viewport::Fit of the same size).
  // `keep`: into the off-screen frame, to be read back (always so when multisampled).
  void DrawFrame(int framebufferWidth, int framebufferHeight, bool keep);
  // Copies the last frame to the window's back buffer, when it was drawn off screen.
  void BlitToWindow();
  // The last frame, top row first, opaque; false when it went straight to the window.
  bool ReadFrame(Image& out) const;

  const Viewport& viewport() const { return viewport_; }
  FrameStats stats() const;
  // The focused input field's caret in reference pixels (width 0: none), for the input
  // method's candidate window.
  UIRect caretRect() const;

  struct Impl;

 private:
  Renderer();
  std::unique_ptr<Impl> impl_;
  Viewport viewport_;
};

}  // namespace qh
