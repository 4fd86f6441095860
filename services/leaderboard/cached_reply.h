#pragma once
// One version of a reply that many clients fetch (a board, or any view of one): its bytes,
// their gzip form and a strong validator, made once and shared, read-only, by every
// connection that sends them. Dropping the last pointer to a superseded version (the cache
// that held it, and each connection once its write is done) frees it.
//
//   auto reply = CachedReply::Make(board.Render(), "application/json; charset=utf-8");
//   respond(reply->Answer(request));   // 200 plain or gzip, or 304, as the request asks
//
// The validator is a digest of the plain bytes, so every service holding the same board
// names it alike (round robin over a fleet still gets 304s) and a restart does not reuse
// an old name for other bytes. The gzip form has a validator of its own, as its bytes differ.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "services/leaderboard/http_server.h"

namespace qh::lb {

// What a reply carries besides its bytes.
struct ReplyForm {
  std::string cache_control = "no-cache";  // no-cache: kept, and asked again with If-None-Match
  HttpHeaders extra;                       // more header fields, on every form
  bool gzip = true;                        // false for bytes already compressed (images)
  // libdeflate's level: 6 for replies made often (the board); files served as they are
  // for days take 12, the smallest form (about 0.1 s a megabyte, once per version).
  int gzip_level = 6;
  // A gzip form made beforehand from these very bytes (the caller checked); empty: it is
  // made here when first asked for.
  std::string gzip_bytes;
};

class CachedReply : public std::enable_shared_from_this<CachedReply> {
 public:
  static std::shared_ptr<const CachedReply> Make(std::string body, const char* content_type, ReplyForm form = {});

  const std::string& body() const { return plain_.bytes; }
  // Quoted, as it goes into ETag: "\"<digest>\"" and "\"<digest>-gz\"".
  const std::string& etag() const { return plain_.etag; }
  const std::string& gzip_etag() const { return gzip_.etag; }
  // Compressed on the first call (any thread; others wait for it), then shared.
  const std::string& gzip() const;

  // The reply to a GET or HEAD of this version: 304 without a body when If-None-Match
  // names it (in either form; the 304 names the one the client holds), else 200 with the gzip bytes when Accept-Encoding takes
  // them (and the form offers them), else the plain bytes. The body and head point into this object and keep it alive.
  HttpReply Answer(const HttpRequest& request) const;

  // Whether an If-None-Match header names the validator (weak comparison, as the
  // header asks; "*" names any).
  static bool Names(std::string_view if_none_match, std::string_view etag);

  struct Token {};  // Make only
  CachedReply(Token, std::string body, const char* content_type, ReplyForm form);

 private:
  struct Form {
    std::string bytes;
    std::string etag;
    std::string head_200;  // prepared heads, from the status code to the last header line
    std::string head_304;
  };
  void Prepare(Form& form, bool gzip) const;
  HttpHeaders Headers(const Form& form) const;

  const char* content_type_;
  ReplyForm form_;
  Form plain_;
  mutable Form gzip_;  // etag and head_304 at once; bytes and head_200 once, under gzip_once_
  mutable std::once_flag gzip_once_;
};

}  // namespace qh::lb
