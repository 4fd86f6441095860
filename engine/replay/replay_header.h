#pragma once
// The outer header of a replay's bytes (replay_format.h), readable without inflating the
// body and without the engine: the leaderboard service reads a replay's claim here before
// it decides whether to play it. Header-only, standard library only.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qh::replay {

inline constexpr char kMagic[4] = {'Q', 'H', 'R', 'P'};
inline constexpr std::size_t kHeaderBytes = 29;

struct Header {
  std::uint8_t format = 0;
  std::uint32_t simulation = 0;
  std::int32_t score = 0;  // the claimed result
  std::int32_t level = 0;
  std::uint32_t frames = 0;      // what playing it costs
  std::uint32_t bodyLength = 0;  // once inflated
  std::uint32_t storedLength = 0;
};

inline std::uint32_t HeaderU32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
  return v;
}

// False when the bytes do not start with a whole header.
inline bool ReadHeader(std::string_view bytes, Header& h) {
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0) return false;
  h.format = static_cast<std::uint8_t>(bytes[4]);
  h.simulation = HeaderU32(bytes, 5);
  h.score = static_cast<std::int32_t>(HeaderU32(bytes, 9));
  h.level = static_cast<std::int32_t>(HeaderU32(bytes, 13));
  h.frames = HeaderU32(bytes, 17);
  h.bodyLength = HeaderU32(bytes, 21);
  h.storedLength = HeaderU32(bytes, 25);
  return true;
}

}  // namespace qh::replay
