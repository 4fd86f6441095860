#pragma once
// Linked programs kept in the player's data folder in the driver's own binary form, where
// the driver offers one, so that a later start hands each program back to the driver
// instead of compiling and linking its sources again. One file a program, under its name
// (programs/<name>.bin): magic "QHPB", a version, a hash of the driver (vendor, renderer,
// version), a hash of the sources, the binary's format, length and hash, then the binary.
// A file of another driver or other sources, a short or altered one, or one the driver
// refuses, is said in the log and the program is built again and stored in its place.
// Without a data folder, with a driver that has no binary form, or in the browser, nothing
// is kept. Thread: the GL context's.
#include <string_view>

#include "engine/render/gl/gl.h"

namespace qh::gl {

// The program kept under name for these sources, linked; 0 when none fits (said in the
// log when a kept one was of no use).
GLuint LoadProgram(std::string_view name, std::string_view sources);
// Before linking: asks the driver to keep the program's binary retrievable.
void PrepareToStore(GLuint program);
// Keeps the linked program's binary under name.
void StoreProgram(std::string_view name, std::string_view sources, GLuint program);

}  // namespace qh::gl
