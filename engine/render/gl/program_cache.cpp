#include "engine/render/gl/program_cache.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace qh::gl {

#ifdef __EMSCRIPTEN__
// WebGL has no program binaries.
GLuint LoadProgram(std::string_view, std::string_view) { return 0; }
void PrepareToStore(GLuint) {}
void StoreProgram(std::string_view, std::string_view, GLuint) {}
#else
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'Q', 'H', 'P', 'B'};
constexpr std::uint32_t kVersion = 1;

struct Header {
  char magic[4];
  std::uint32_t version;
  std::uint64_t driver;
  std::uint64_t sources;
  std::uint32_t format;
  std::uint32_t length;
  std::uint64_t binary;
};

// FNV-1a: a change of driver or source must change the key; nothing here is secret.
std::uint64_t Hash(std::string_view bytes, std::uint64_t h = 14695981039346656037ull) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

bool DriverKeepsBinaries() {
  if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}

std::uint64_t DriverHash() {
  std::string id;
  for (const GLenum what : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const auto* s = reinterpret_cast<const char*>(glGetString(what));
    id += s ? s : "";
    id += '\n';
  }
  return Hash(id);
}

// Empty when there is no data folder to keep programs in, or the driver keeps none.
fs::path FileOf(std::string_view name) {
  const fs::path& data = Application::persistentDataPath();
  if (data.empty() || !DriverKeepsBinaries()) return {};
  std::string file(name);
  for (char& c : file)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '-';
  return data / "programs" / (file + ".bin");
}

// The reason a kept file is of no use, or empty when it fits; `binary` then holds it.
std::string Check(const fs::path& file, std::string_view sources, Header& h, std::vector<char>& binary) {
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return "is damaged";
  if (std::memcmp(h.magic, kMagic, 4) != 0 || h.version != kVersion) return "is not a program file of this version";
  if (h.driver != DriverHash()) return "was kept for another driver";
  if (h.sources != Hash(sources)) return "was kept for other sources";
  // The length is checked against the file before anything is made that big.
  std::error_code ec;
  if (h.length == 0 || fs::file_size(file, ec) != sizeof h + h.length) return "is damaged";
  binary.resize(h.length);
  if (!in.read(binary.data(), h.length) || Hash(std::string_view(binary.data(), binary.size())) != h.binary)
    return "is damaged";
  return {};
}

}  // namespace

GLuint LoadProgram(std::string_view name, std::string_view sources) {
  const fs::path file = FileOf(name);
  std::error_code ec;
  if (file.empty() || !fs::exists(file, ec)) return 0;
  Header h{};
  std::vector<char> binary;
  std::string why = Check(file, sources, h, binary);
  if (why.empty()) {
    const GLuint program = glCreateProgram();
    glProgramBinary(program, h.format, binary.data(), static_cast<GLsizei>(binary.size()));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    glDeleteProgram(program);
    while (glGetError() != GL_NO_ERROR) continue;  // the refusal's error is not a later call's
    why = "was refused by the driver";
  }
  Debug::Log("program cache: " + std::string(name) + " " + why + "; built again");
  return 0;
}

void PrepareToStore(GLuint program) {
  if (!FileOf("any").empty()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

void StoreProgram(std::string_view name, std::string_view sources, GLuint program) {
  const fs::path file = FileOf(name);
  if (file.empty()) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> binary(static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei got = 0;
  glGetProgramBinary(program, length, &got, &format, binary.data());
  if (got <= 0) return;
  binary.resize(static_cast<size_t>(got));
  const Header h{{kMagic[0], kMagic[1], kMagic[2], kMagic[3]},
                 kVersion,
                 DriverHash(),
                 Hash(sources),
                 format,
                 static_cast<std::uint32_t>(binary.size()),
                 Hash(std::string_view(binary.data(), binary.size()))};
  // Written beside its place and renamed into it, so a reader never sees half a file (nor
  // two games starting at once each other's).
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path part = file.string() + ".part" + std::to_string(::getpid());
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(binary.data(), static_cast<std::streamsize>(binary.size()));
    if (!out) {
      fs::remove(part, ec);
      return;
    }
  }
  fs::rename(part, file, ec);
  if (ec) fs::remove(part, ec);
}
#endif

}  // namespace qh::gl
