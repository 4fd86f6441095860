/*
 * Turns a raw request target into a shared, ready-made reply for a file under one folder. Find
 * decodes and vets the path, Resolve follows links and checks where they end, and Load returns the
 * cached reply if the file's stamp still matches, or reads the file anew. Open must succeed first;
 * it sets the root and walks the folder through the same Resolve and Load, which fills the cache
 * early. The mutex guards the cache and is held while a file is read.
 */
#include "services/leaderboard/web_root.h"

#include <libdeflate.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <iterator>
#include <optional>
#include <system_error>

#include "services/leaderboard/text.h"

namespace qh::lb {
namespace {

// 64 MiB, or 67108864 bytes; ReadFile turns down anything larger before reading it.
constexpr std::uintmax_t kLargestFile = 64u << 20;

bool ReadFile(const std::filesystem::path& file, std::string& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kLargestFile) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

// Tests each part and not just the last, so ".build/app.js" is hidden although its file name is
// plain.
bool IsHidden(const std::filesystem::path& relative) {
  for (const auto& part : relative)
    if (part.string().starts_with('.')) return true;
  return false;
}

// The gzip file beside `file`, when it is newer than the file and made from its `body`:
// then it may go out in its place (the site's build makes one smaller than ours).
std::string GzipMadeFrom(const std::filesystem::path& root, const std::filesystem::path& file,
                         const struct stat& file_stat, std::string_view body) {
  std::error_code ec;
  auto gz = file;
  gz += ".gz";
  // Fails when there is no such file, and the empty result tells Load there is nothing to use.
  // Links are resolved first so that the checks below judge the file that would really be read.
  gz = std::filesystem::canonical(gz, ec);
  if (ec) return {};
  const auto inside = gz.lexically_relative(root);
  struct stat st {};
  if (inside.empty() || *inside.begin() == ".." || IsHidden(inside) || ::stat(gz.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return {};
  // Within the same second the nanoseconds decide. Equal times pass, as the comparison of contents
  // below has the last word.
  if (st.st_mtim.tv_sec < file_stat.st_mtim.tv_sec ||
      (st.st_mtim.tv_sec == file_stat.st_mtim.tv_sec && st.st_mtim.tv_nsec < file_stat.st_mtim.tv_nsec))
    return {};
  std::string bytes;
  if (!ReadFile(gz, bytes)) return {};
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  // The buffer is exactly as large as body: data that decodes to more fails for lack of room, and
  // data that decodes to less is caught by got.
  std::string plain(body.size(), '\0');
  std::size_t got = 0;
  if (!d || libdeflate_gzip_decompress(d.get(), bytes.data(), bytes.size(), plain.data(), plain.size(), &got) !=
                LIBDEFLATE_SUCCESS ||
      got != body.size() || plain != body)
    return {};
  return bytes;
}

// Images come compressed already.
bool WorthGzip(std::string_view type) { return !type.starts_with("image/") || type == "image/svg+xml"; }

// Lower case only, so a name with "3F2A9C81" in it does not count as hashed.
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
  // Set only once the folder is known to exist, since a non-empty root_ is what open() and Find
  // take as ready.
  root_ = canonical;
  // Read now what will be served, so the first clients do not wait for it.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const auto relative = it->path().lexically_relative(root_);
    if (IsHidden(relative)) {
      // Skipping the entry alone would still walk into a hidden folder.
      it.disable_recursion_pending();
      continue;
    }
    if (!TypeOf(relative.filename().string())) continue;
    // The reply is dropped here because Load has put it in the cache. A file that cannot be read
    // now does not make Open fail; Find tries it again when asked.
    if (auto file = Resolve(relative)) Load(*file);
  }
  return true;
}

std::optional<std::filesystem::path> WebRoot::Resolve(const std::filesystem::path& relative) const {
  // A symbolic link may point anywhere: what it resolves to must still be inside, and
  // not hidden there either.
  std::error_code ec;
  auto file = std::filesystem::canonical(root_ / relative, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  // With the root at /srv/site, a link to /srv/other/a.js gives "../other/a.js", which the test
  // for ".." turns away.
  const auto inside = file.lexically_relative(root_);
  if (inside.empty() || *inside.begin() == ".." || IsHidden(inside)) return std::nullopt;
  // The type goes by the file's own name: a link cannot pass one file off as another type.
  if (!TypeOf(file.filename().string())) return std::nullopt;
  return file;
}

std::shared_ptr<const CachedReply> WebRoot::Load(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  // Taken before the file is read: if the file changes in between, the cache holds the older
  // stamp, so the next Load sees a difference and reads again. The change time also shows a
  // rewrite that put the old modification time back.
  const Stamp stamp{st.st_dev, st.st_ino, st.st_size,
                    std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
                    std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
  // Held through the reading and the making of the reply, so clients who ask for the same new file
  // wait and then find it in the cache.
  std::lock_guard lock(mutex_);
  auto it = files_.find(file.string());
  if (it != files_.end() && it->second.stamp == stamp) return it->second.reply;
  std::string body;
  if (!ReadFile(file, body)) {
    if (it != files_.end()) files_.erase(it);
    return nullptr;
  }
  const std::string name = file.filename().string();
  // Not null as long as file comes from Resolve, which refuses names without a type; WorthGzip
  // could not take a null.
  const char* type = TypeOf(name);
  ReplyForm form;
  // A year suits hashed names because new content comes under a new name. With "no-cache" a
  // browser may keep its copy but must ask before using it again.
  form.cache_control = IsHashedName(name) ? "public, max-age=31536000, immutable" : "no-cache";
  form.extra = {{"X-Content-Type-Options", "nosniff"}};
  form.gzip = WorthGzip(type);
  // Has to come before body is moved into the reply, as the decoded bytes are compared with it.
  if (form.gzip) form.gzip_bytes = GzipMadeFrom(root_, file, st, body);
  form.gzip_level = 12;  // the page's files go to phones on slow networks
  // Replies still being sent keep the version they began with.
  auto reply = CachedReply::Make(std::move(body), type, std::move(form));
  files_[file.string()] = Cached{stamp, reply};
  return reply;
}

const char* WebRoot::TypeOf(std::string_view name) {
  // The last dot decides: "app.js.gz" has the extension "gz" and no type, so the gzip files are
  // not served under their own names. Case does not matter, so "A.PNG" is a PNG.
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
  // For "quickhands.3f2a9c81d0e4.wasm" the dots are at 10 and 23, and the 12 characters between
  // them are the hash. "app.min.js" fails, as "min" is too short. A dot at 0 is refused because
  // the name would be empty, and because last - 1 would wrap around.
  const size_t last = name.rfind('.');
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
    // At the last item this becomes size + 1, which ends the loop even though its test allows at
    // to equal the size.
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
    // The first gzip item settles the answer. Without a q it is yes; otherwise any character in
    // the value other than 0, dot and space means more than zero, so "0.5" is accepted and "0.000"
    // is not.
    const size_t q = params.find("q=");
    if (q == std::string::npos) return true;
    const std::string value = params.substr(q + 2);
    return value.find_first_not_of("0. ") != std::string::npos;
  }
  return false;
}

std::shared_ptr<const CachedReply> WebRoot::Find(std::string_view target) {
  if (root_.empty()) return nullptr;
  // Cut before decoding, so that an encoded question mark stays part of the file name.
  const std::string_view rawPath = target.substr(0, target.find_first_of("?#"));
  if (rawPath.empty() || rawPath.front() != '/') return nullptr;
  std::optional<std::string> path = PercentDecode(rawPath);
  if (!path || HasControlCharacter(*path) || path->find('\\') != std::string::npos) return nullptr;
  if (path->back() == '/') *path += "index.html";

  // Every segment a plain name: no "", ".", ".." or hidden name.
  std::filesystem::path relative;
  for (size_t at = 1; at <= path->size();) {
    // "/css/a.css" gives "css" from 1 to 4, then "a.css" from 5 to 10. The path is already decoded
    // here, so dots and slashes that were sent encoded are judged like plain ones.
    size_t end = path->find('/', at);
    if (end == std::string::npos) end = path->size();
    const std::string_view segment = std::string_view(*path).substr(at, end - at);
    if (segment.empty() || segment.front() == '.') return nullptr;
    relative /= std::string(segment);
    at = end + 1;
  }
  // Names without a served type are turned away before the disk is touched.
  if (!TypeOf(relative.filename().string())) return nullptr;
  auto file = Resolve(relative);
  if (!file) {
    // Gone (or no longer servable): its bytes need not stay.
    std::lock_guard lock(mutex_);
    // A missing file has no canonical path to look up, so the key is built from the request; if
    // the cache has no such key, nothing happens.
    files_.erase((root_ / relative).string());
    return nullptr;
  }
  // Still null if the file goes away or cannot be read after Resolve found it.
  return Load(*file);
}

}  // namespace qh::lb
