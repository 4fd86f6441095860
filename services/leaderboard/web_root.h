#pragma once
// The browser build's files, served beside the board from one folder (--web-root DIR).
//
// Only regular files inside DIR with a known web type are served: nothing above DIR (no
// "..", no symbolic link leading out), no hidden names, on the way asked for nor on the
// way a link resolves to (a build tree kept in DIR/.build stays private), no folder
// listings. "/" is index.html. Names carrying a content hash
// ("quickhands.3f2a9c81d0e4.wasm") are cached for a year; everything else is checked
// again on every load, with its ETag.
//
// Every file is read once, at the start, and again only when it changes (its size, time
// or inode), into one shared reply: however many clients fetch it, and however slowly
// they take it, its bytes are in memory once. Its gzip form is the ".gz" beside it when
// that is newer than the file and decodes to its very bytes (the site's build makes them
// smaller than we would), else made from those bytes, once, when a client first takes
// gzip; a stale or foreign ".gz" is never sent.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "services/leaderboard/cached_reply.h"

namespace qh::lb {

class WebRoot {
 public:
  // False with *error when `dir` is not a folder that can be read. Reads every file it
  // will serve.
  bool Open(const std::filesystem::path& dir, std::string* error);
  bool open() const { return !root_.empty(); }
  const std::filesystem::path& root() const { return root_; }

  // The reply for a raw request target (path, maybe a query); null when there is no
  // file to serve. Any thread.
  std::shared_ptr<const CachedReply> Find(std::string_view target);

  // The type served for a file name, null for names that are not served.
  static const char* TypeOf(std::string_view name);
  static bool IsHashedName(std::string_view name);
  static bool AcceptsGzip(std::string_view acceptEncoding);

 private:
  // What tells one version of a file from the next.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Cached {
    Stamp stamp;
    std::shared_ptr<const CachedReply> reply;
  };
  // The reply for a file already found to be servable, from the cache or read anew.
  std::shared_ptr<const CachedReply> Load(const std::filesystem::path& file);
  // The canonical file `relative` names, when it may be served.
  std::optional<std::filesystem::path> Resolve(const std::filesystem::path& relative) const;

  std::filesystem::path root_;  // canonical
  std::mutex mutex_;            // one reading at a time, so clients asking at once share it
  std::unordered_map<std::string, Cached> files_;  // by canonical path
};

}  // namespace qh::lb
