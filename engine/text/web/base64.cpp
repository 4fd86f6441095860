// Base64 in the browser, which has no OpenSSL: the page's own btoa and atob, with the same
// canonical form checked as on the desktop.
#include "engine/text/base64.h"

#include <emscripten/emscripten.h>

namespace qh::text {
namespace {

// clang-format off
EM_JS(void, qh_base64_encode, (const unsigned char* data, int size, char* out), {
  let s = "";
  for (let i = 0; i < size; i += 0x8000)
    s += String.fromCharCode.apply(null, HEAPU8.subarray(data + i, data + Math.min(i + 0x8000, size)));
  const b = btoa(s);
  for (let i = 0; i < b.length; ++i) HEAPU8[out + i] = b.charCodeAt(i);
});

// Returns the number of bytes written, or -1 when atob throws, so no JavaScript exception reaches
// the C++ caller.
EM_JS(int, qh_base64_decode, (const char* text, unsigned char* out), {
  try {
    const s = atob(UTF8ToString(text));
    for (let i = 0; i < s.length; ++i) HEAPU8[out + i] = s.charCodeAt(i);
    return s.length;
  } catch (e) {
    return -1;
  }
});
// clang-format on

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  // Four characters per started group of 3 bytes, exactly what btoa yields: 4 bytes give 8. The
  // script writes no NUL.
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  if (!bytes.empty())
    qh_base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), out.data());
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text, std::string* error) {
  std::size_t pad = 0;
  if (std::string why = Base64FormError(text, &pad); !why.empty()) {
    if (error) *error = why;
    return std::nullopt;
  }
  // UTF8ToString reads up to a NUL, which a string_view need not have.
  const std::string terminated(text);
  std::string out(text.size() / 4 * 3, '\0');
  const int n = qh_base64_decode(terminated.c_str(), reinterpret_cast<unsigned char*>(out.data()));
  if (n < 0) {
    if (error) *error = "invalid Base64";
    return std::nullopt;
  }
  // atob has already left the padding out of its count, so pad is not subtracted: "QQ==" reserves
  // 3 bytes and keeps 1.
  out.resize(static_cast<std::size_t>(n));
  // "QR==" and "QQ==" both decode to "A"; encoding again gives "QQ==", so only that one passes.
  // Non-zero pad means at least four characters, which keeps size() - 4 in range.
  if (pad > 0 && Base64Encode(out).compare(text.size() - 4, 4, text.substr(text.size() - 4)) != 0) {
    if (error) *error = "non-zero Base64 padding bits";
    return std::nullopt;
  }
  return out;
}

}  // namespace qh::text
