#pragma once
// A linked GL program from vertex and fragment source. Sources are written once in the
// common subset of GLSL 3.30 core and GLSL ES 3.00, so the same text serves both; only
// the header line differs.
#include <string>
#include <unordered_map>

#include "engine/render/gl/gl.h"

namespace qh::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Attribute locations come from layout qualifiers in the source.
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error);
  void Use() const { glUseProgram(id_); }
  GLint Loc(const char* uniform);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

// The version line (and default precision, on GLES) put in front of every shader.
const char* ShaderHeader();

}  // namespace qh::gl
