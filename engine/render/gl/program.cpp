/*
 * Turns shader sources into a linked GL program, asking the program cache first and compiling only
 * when it has nothing to give. A fresh link is handed back to the cache under the same name and
 * source text. Uniform locations are looked up on first use and then remembered.
 */
#include "engine/render/gl/program.h"

#include <vector>

#include "engine/render/gl/program_cache.h"

namespace qh::gl {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint len = 0;
  if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
  // At least one zero byte, so an empty log still reads as an empty string.
  std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1), '\0');
  if (isProgram) glGetProgramInfoLog(object, len, nullptr, buf.data());
  else glGetShaderInfoLog(object, len, nullptr, buf.data());
  return std::string(buf.data());
}

GLuint Compile(GLenum kind, const char* source, std::string* error) {
  const GLuint s = glCreateShader(kind);
  // The header goes first because GLSL wants #version ahead of the code.
  const char* parts[2] = {ShaderHeader(), source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (error) *error = (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + InfoLog(s, false);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

const char* ShaderHeader() {
  return IsDesktopGl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::Build(const char* name, const char* vs, const char* fs, std::string* error) {
  std::string sources = ShaderHeader();
  // The zero byte marks where one source ends, so moving text between the shaders changes the key.
  sources.append(vs).append(1, '\0').append(fs);
  if ((id_ = LoadProgram(name, sources))) return true;
  std::string err;
  const GLuint v = Compile(GL_VERTEX_SHADER, vs, &err);
  const GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, &err) : 0;
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (error) *error = std::string(name) + " " + err;
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, v);
  glAttachShader(id_, f);
  // The hint only takes effect at the next link, so it comes before it.
  PrepareToStore(id_);
  glLinkProgram(id_);
  // Attached shaders are only marked here; GL frees them with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = std::string(name) + " link: " + InfoLog(id_, true);
    glDeleteProgram(id_);
    id_ = 0;
    return false;
  }
  StoreProgram(name, sources, id_);
  return true;
}

GLint Program::Loc(const char* uniform) {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  const GLint loc = glGetUniformLocation(id_, uniform);
  // A missing uniform's -1 is remembered too, and GL ignores writes to it.
  locations_.emplace(uniform, loc);
  return loc;
}

}  // namespace qh::gl
