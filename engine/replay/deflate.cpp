/*
 * Compresses and expands zlib streams in memory through stb's codecs; a stream does not tell its
 * inflated size, so whoever calls Deflate must keep that size and hand it to Inflate.
 */
#include "engine/replay/deflate.h"

#include <cstdlib>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
// Only the inflater of stb_image and the deflater of stb_image_write, private to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_JPEG
#define STBI_NO_PNG
#define STBI_NO_BMP
#define STBI_NO_PSD
#define STBI_NO_TGA
#define STBI_NO_GIF
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_LINEAR
#define STBI_SUPPORT_ZLIB
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace qh::replay {

// An empty result means that stb gave no buffer, since even empty data makes a stream with a zlib
// header.
std::string Deflate(std::string_view data) {
  int length = 0;
  unsigned char* out = stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())),
                                          static_cast<int>(data.size()), &length, 8);
  if (!out) return {};
  // Copied out first, because the buffer is stb's own allocation and has to go back through the
  // matching STBIW_FREE.
  std::string stream(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
  STBIW_FREE(out);
  return stream;
}

std::optional<std::string> Inflate(std::string_view stream, std::size_t size) {
  // One byte of room past the expected size tells a longer body from an exact one.
  std::string out(size + 1, '\0');
  const int got = stbi_zlib_decode_buffer(out.data(), static_cast<int>(out.size()), stream.data(),
                                          static_cast<int>(stream.size()));
  // For a size of 10, an 11-byte body gives 11 and a 12-byte one does not fit and gives a negative
  // result, so both are refused.
  if (got < 0 || static_cast<std::size_t>(got) != size) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace qh::replay
