#include "services/leaderboard/cached_reply.h"

#include <libdeflate.h>
#include <openssl/evp.h>

#include <array>

#include "services/leaderboard/web_root.h"

namespace qh::lb {

namespace {

std::string Digest(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), md.data(), &length, EVP_sha256(), nullptr);
  // 64 bits: two versions of one board never meet under one name by chance.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 8; ++i) out.append({kHex[md[i] >> 4], kHex[md[i] & 15]});
  return out;
}

// libdeflate's level 6 is about zlib's 9 in size at several times its speed; a version is
// compressed once, however many fetch it.
std::string Gzip(std::string_view bytes, int level) {
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(level), &libdeflate_free_compressor);
  std::string out;
  if (!compressor) return out;
  out.resize(libdeflate_gzip_compress_bound(compressor.get(), bytes.size()));
  out.resize(libdeflate_gzip_compress(compressor.get(), bytes.data(), bytes.size(), out.data(), out.size()));
  return out;
}

// One item of a comma-separated header, without spaces around it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::shared_ptr<const CachedReply> CachedReply::Make(std::string body, const char* content_type, ReplyForm form) {
  return std::make_shared<const CachedReply>(Token{}, std::move(body), content_type, std::move(form));
}

CachedReply::CachedReply(Token, std::string body, const char* content_type, ReplyForm form)
    : content_type_(content_type), form_(std::move(form)) {
  const std::string digest = Digest(body);
  plain_.bytes = std::move(body);
  plain_.etag = "\"" + digest + "\"";
  gzip_.etag = "\"" + digest + "-gz\"";
  gzip_.bytes = std::move(form_.gzip_bytes);
  Prepare(plain_, false);
  // A 304 for the gzip form needs no gzip bytes: a client that still has them never
  // makes this version compress.
  gzip_.head_304 = RenderHead(304, nullptr, 0, Headers(gzip_));
}

HttpHeaders CachedReply::Headers(const Form& form) const {
  HttpHeaders headers{{"ETag", form.etag}, {"Vary", "Accept-Encoding"}, {"Cache-Control", form_.cache_control}};
  headers.insert(headers.end(), form_.extra.begin(), form_.extra.end());
  return headers;
}

void CachedReply::Prepare(Form& form, bool gzip) const {
  HttpHeaders headers = Headers(form);
  form.head_304 = RenderHead(304, nullptr, 0, headers);
  if (gzip) headers.emplace_back("Content-Encoding", "gzip");
  form.head_200 = RenderHead(200, content_type_, form.bytes.size(), headers);
}

const std::string& CachedReply::gzip() const {
  std::call_once(gzip_once_, [this] {
    if (gzip_.bytes.empty()) gzip_.bytes = Gzip(plain_.bytes, form_.gzip_level);
    Prepare(gzip_, true);
  });
  return gzip_.bytes;
}

bool CachedReply::Names(std::string_view if_none_match, std::string_view etag) {
  for (std::size_t at = 0; at <= if_none_match.size();) {
    std::size_t end = if_none_match.find(',', at);
    if (end == std::string_view::npos) end = if_none_match.size();
    std::string_view tag = Trim(if_none_match.substr(at, end - at));
    at = end + 1;
    if (tag == "*") return true;
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == etag) return true;
  }
  return false;
}

HttpReply CachedReply::Answer(const HttpRequest& request) const {
  const bool gzip = form_.gzip && WebRoot::AcceptsGzip(request.accept_encoding);
  auto self = shared_from_this();
  HttpReply reply;
  reply.content_type = content_type_;
  if (!request.if_none_match.empty()) {
    // The 304 names the form the client holds, so a cache updates the right one.
    const bool plain = Names(request.if_none_match, plain_.etag);
    const bool gz = Names(request.if_none_match, gzip_.etag);
    if (plain || gz) {
      reply.status = 304;
      reply.prepared_head = std::shared_ptr<const std::string>(self, gz && (gzip || !plain) ? &gzip_.head_304
                                                                                           : &plain_.head_304);
      return reply;
    }
  }
  // Empty only when the compressor could not be had (out of memory): plain bytes serve.
  const Form& form = gzip && !this->gzip().empty() ? gzip_ : plain_;
  reply.body = std::shared_ptr<const std::string>(self, &form.bytes);
  reply.prepared_head = std::shared_ptr<const std::string>(self, &form.head_200);
  return reply;
}

}  // namespace qh::lb
