#pragma once
// The bytes of a replay (replay.h), version 1. Integers are little-endian; "u" is an
// unsigned LEB128 varint, "s" a zigzag-encoded signed one; "f64"/"f32" are the IEEE-754
// bits, little-endian; "str" is u length then that many UTF-8 bytes (at most 255).
//
// Outer, 29 bytes then the body (replay_header.h reads it):
//   0   4  magic "QHRP"
//   4   1  format version (1)
//   5   4  simulation version (u32)
//   9   4  claimed score (i32)
//  13   4  claimed level (i32)
//  17   4  frame count (u32), the same as the body's
//  21   4  body length once inflated (u32, at most kMaxBody)
//  25   4  body length as stored (u32): exactly the bytes that follow
//  29   .  body, a zlib stream (RFC 1950)
//
// Body:
//   start:   str scene, u64 seed (8 bytes), f64 time, f64 unscaled time, u frame,
//            1 byte restart (Start::Restart), u restart after events,
//            u settings count (at most 16), each str key str value, u game flags,
//            1 byte ads loaded (bit per AdFormat), 1 byte ad on screen (AdFormat, 0xFF none),
//            f64 video seconds, f64 interstitial close delay,
//            the input core before frame 0: u finger count (at most 10), each u id, f32 x,
//            f32 y, f32 x and f32 y at the frame's start, 1 byte phase (TouchPhase), 1 byte
//            ending; 1 byte pointer held, f32 pointer x, f32 pointer y, f32 stationary pixels
//   claimed: f64 game seconds
//   u frame count (at most kMaxFrames), then the frames, each starting with a head byte:
//     bits 0-1  the delta time: 0 the previous frame's (0 before the first), 1 whole
//               microseconds given as s (difference from the previous whole-microsecond
//               delta, 0 before the first); the delta is that count / 1e6; 2 f64 follows
//     bit 2     paused
//     bit 3     events follow: u count (at most 64), then each event
//     bits 4-7  n: this frame is followed by n more frames just like it (same delta, same
//               pause, no events); only without events
//   an event starts with a byte: bits 0-3 the kind (Event::Kind), bits 4-7 the finger
//   (Down, Move, Up, Cancel) or, for Press and Type, bit 4 "after the frame's play"; then
//   Down, Move: f32 x, f32 y; Key: 1 byte key; Press, Type: str; Ad: 1 byte, bits 0-1 format, bit 2 delivered, bit 3 resumes, bits 4-7 event.
// Nothing may follow the last frame.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/replay/replay.h"
#include "engine/replay/replay_header.h"

namespace qh::replay {

inline constexpr std::uint8_t kFormatVersion = 1;
inline constexpr std::size_t kMaxBody = 16u << 20;
inline constexpr std::size_t kMaxFrames = 2'000'000;
inline constexpr std::size_t kMaxEventsPerFrame = 64;
inline constexpr std::size_t kMaxSettings = 16;
inline constexpr std::size_t kMaxText = 255;
inline constexpr std::size_t kMaxFingers = 10;

std::string Encode(const Replay& replay);

// Why a replay cannot be read: its own reason for each fault.
enum class DecodeError { None, NotAReplay, OtherFormat, Truncated, Malformed, OutOfBounds };

struct Decoded {
  DecodeError error = DecodeError::None;
  std::string why;  // one line for the error
  Replay replay;
};
Decoded Decode(std::string_view bytes);

}  // namespace qh::replay
