#pragma once
// The GL entry points the renderer uses, kept to the GLES 3.0 subset: through libepoxy on
// the desktop (an OpenGL 3.3 core context), straight from WebGL2 in the browser.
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
