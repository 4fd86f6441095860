#pragma once
// The browser build's files, served beside the board from one folder (--web-root DIR).
//
// Only regular files inside DIR with a known web type are served: nothing above DIR (no
// "..", no symbolic link leading out), no hidden names (a build tree kept in DIR/.build
// stays private), no folder listings. "/" is index.html. Names carrying a content hash
// ("quickhands.3f2a9c81d0e4.wasm") are cached for a year; everything else is checked
// again on every load. A gzip file beside the original ("x.js.gz") is sent to clients
// that accept gzip.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qh::lb {

struct StaticFile {
  const char* type = nullptr;
  std::string cacheControl;
  bool gzip = false;  // the body is the gzip form
  std::string body;
};

class WebRoot {
 public:
  // False with *error when `dir` is not a folder that can be read.
  bool Open(const std::filesystem::path& dir, std::string* error);
  bool open() const { return !root_.empty(); }
  const std::filesystem::path& root() const { return root_; }

  // The file for a raw request target (path, maybe a query); nullopt when there is none
  // to serve. `acceptEncoding` is the request's Accept-Encoding header.
  std::optional<StaticFile> Find(std::string_view target, std::string_view acceptEncoding) const;

  // The type served for a file name, null for names that are not served.
  static const char* TypeOf(std::string_view name);
  static bool IsHashedName(std::string_view name);
  static bool AcceptsGzip(std::string_view acceptEncoding);

 private:
  std::filesystem::path root_;  // canonical
};

}  // namespace qh::lb
