#pragma once
// The GL entry points the renderer uses, kept to the GLES 3.0 subset: through libepoxy on
// the desktop (an OpenGL 3.3 core context), straight from WebGL2 in the browser.
// Checks that ask the GPU (glGetError, a frame buffer's completeness) make the driver
// finish what is queued before it answers: on a phone's browser that is most of a frame.
// Frames run without them; QUICKHANDS_GL_DEBUG=1 turns them on.
#include <cstdlib>
namespace qh::gl {
inline bool DebugChecks() {
  static const bool on = [] {
    const char* v = std::getenv("QUICKHANDS_GL_DEBUG");
    return v && *v && *v != '0';
  }();
  return on;
}
}  // namespace qh::gl
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
namespace qh::gl {
inline bool IsDesktopGl() { return false; }
}  // namespace qh::gl
#else
#include <epoxy/gl.h>
namespace qh::gl {
inline bool IsDesktopGl() { return epoxy_is_desktop_gl(); }
}  // namespace qh::gl
#endif
