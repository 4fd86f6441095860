#pragma once
// Replies kept with their validator, as a browser's cache keeps them: the next request for
// the same address asks If-None-Match, and a 304 gives the kept body back, so a poll of
// something unchanged costs a few hundred bytes. Only replies with an ETag and without
// Cache-Control: no-store are kept; the least recently used go first. One thread only
// (the transport's worker).
#include <cstddef>
#include <list>
#include <string>
#include <string_view>

namespace qh::net_detail {

class KeptReplies {
 public:
  // The ETag to ask with, empty when nothing is kept for the address.
  std::string_view Validator(const std::string& url);
  // The kept body when etag is still the one kept for url; null otherwise.
  const std::string* Body(const std::string& url, std::string_view etag) const;
  void Keep(const std::string& url, std::string etag, std::string body);
  void Forget(const std::string& url);

 private:
  struct Kept {
    std::string url;
    std::string etag;
    std::string body;
  };
  std::list<Kept> kept_;  // most recently used first
  static constexpr std::size_t kMaxReplies = 16;
  static constexpr std::size_t kMaxBytes = 16u << 20;
  std::size_t bytes_ = 0;
};

}  // namespace qh::net_detail
