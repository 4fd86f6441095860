/*
 * Turns a raw request target into a file body with its type and cache header, reading from disk on
 * every call. Open must succeed first: it stores the canonical root that Find both builds paths on
 * and measures results against. Find then narrows step by step: decode, check each segment,
 * require a known type, resolve links, confirm the result is under the root, and only then read.
 * Any failed step gives nullopt, so a caller can't tell a refused path from an absent file.
 */
#include "services/leaderboard/web_root.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "services/leaderboard/text.h"

namespace qh::lb {
namespace {

// 64 MiB, or 67108864 bytes; a file of exactly this size is still read.
constexpr std::uintmax_t kLargestFile = 64u << 20;

// The size is checked before reading because the whole file goes into memory. Earlier contents of
// `out` are replaced.
bool ReadFile(const std::filesystem::path& file, std::string& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kLargestFile) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool WebRoot::Open(const std::filesystem::path& dir, std::string* error) {
  std::error_code ec;
  const auto canonical = std::filesystem::canonical(dir, ec);
  if (ec || !std::filesystem::is_directory(canonical, ec)) {
    if (error) *error = "web root " + dir.string() + " is not a folder";
    return false;
  }
  // Set only on success, so a failed call keeps the previous root.
  root_ = canonical;
  return true;
}

// Only the part after the last dot counts, in any case: "A.PNG" is image/png, while "x.js.gz"
// gives null, so the gzip form can't be requested by its own name.
const char* WebRoot::TypeOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  std::string ext;
  for (char c : name.substr(dot + 1)) ext += Lower(c);
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
  if (ext == "wasm") return "application/wasm";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "json") return "application/json; charset=utf-8";
  if (ext == "webmanifest") return "application/manifest+json";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "webp") return "image/webp";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "ico") return "image/x-icon";
  if (ext == "txt") return "text/plain; charset=utf-8";
  return nullptr;
}

// "name.<8 or more lower-case hex digits>.ext"
bool WebRoot::IsHashedName(std::string_view name) {
  const size_t last = name.rfind('.');
  // With last at 0, the `last - 1` below would wrap around and search the whole name.
  if (last == std::string_view::npos || last == 0) return false;
  const size_t prev = name.rfind('.', last - 1);
  if (prev == std::string_view::npos || prev == 0) return false;
  const std::string_view hash = name.substr(prev + 1, last - prev - 1);
  if (hash.size() < 8) return false;
  for (char c : hash)
    if (!IsHex(c)) return false;
  return true;
}

bool WebRoot::AcceptsGzip(std::string_view header) {
  // "gzip", "deflate, gzip;q=1.0", but not "gzip;q=0".
  for (size_t at = 0; at <= header.size();) {
    size_t end = header.find(',', at);
    if (end == std::string_view::npos) end = header.size();
    std::string_view item = header.substr(at, end - at);
    // Advance before the `continue` below; after the final item this passes the header's size and
    // ends the loop.
    at = end + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const size_t semi = item.find(';');
    std::string_view coding = item.substr(0, semi);
    while (!coding.empty() && coding.back() == ' ') coding.remove_suffix(1);
    std::string lower;
    for (char c : coding) lower += Lower(c);
    if (lower != "gzip" && lower != "x-gzip") continue;
    if (semi == std::string_view::npos) return true;
    std::string params(item.substr(semi + 1));
    for (char& c : params) c = Lower(c);
    const size_t q = params.find("q=");
    if (q == std::string::npos) return true;
    const std::string value = params.substr(q + 2);
    // Any digit other than 0 means a weight above zero: "0.5" accepts, "0.000" refuses.
    return value.find_first_not_of("0. ") != std::string::npos;
  }
  return false;
}

std::optional<StaticFile> WebRoot::Find(std::string_view target, std::string_view acceptEncoding) const {
  if (root_.empty()) return std::nullopt;
  const std::string_view rawPath = target.substr(0, target.find_first_of("?#"));
  if (rawPath.empty() || rawPath.front() != '/') return std::nullopt;
  // Decode before splitting, so that "%2e%2e" and "%2F" meet the segment checks as ".." and "/".
  std::optional<std::string> path = PercentDecode(rawPath);
  if (!path || HasControlCharacter(*path) || path->find('\\') != std::string::npos) return std::nullopt;
  if (path->back() == '/') *path += "index.html";

  // Every segment a plain name: no "", ".", ".." or hidden name.
  std::filesystem::path relative;
  for (size_t at = 1; at <= path->size();) {
    size_t end = path->find('/', at);
    if (end == std::string::npos) end = path->size();
    const std::string_view segment = std::string_view(*path).substr(at, end - at);
    if (segment.empty() || segment.front() == '.') return std::nullopt;
    relative /= std::string(segment);
    at = end + 1;
  }
  const std::string name = relative.filename().string();
  const char* type = TypeOf(name);
  if (!type) return std::nullopt;

  // A symbolic link may point anywhere: what it resolves to must still be inside.
  std::error_code ec;
  const auto file = std::filesystem::canonical(root_ / relative, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const auto inside = file.lexically_relative(root_);
  // Both paths are canonical, so comparing them as text is enough; a file outside the root yields
  // a relative path starting with "..".
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;

  StaticFile out;
  out.type = type;
  out.cacheControl = IsHashedName(name) ? "public, max-age=31536000, immutable" : "no-cache";
  if (AcceptsGzip(acceptEncoding)) {
    // Built from the resolved file, then resolved and checked again, since the ".gz" may itself be
    // a link. Any failure here falls through to the plain file.
    auto gz = file;
    gz += ".gz";
    const auto gzFile = std::filesystem::canonical(gz, ec);
    if (!ec && std::filesystem::is_regular_file(gzFile, ec) && !gzFile.lexically_relative(root_).empty() &&
        *gzFile.lexically_relative(root_).begin() != ".." && ReadFile(gzFile, out.body)) {
      out.gzip = true;
      return out;
    }
  }
  if (!ReadFile(file, out.body)) return std::nullopt;
  return out;
}

}  // namespace qh::lb
