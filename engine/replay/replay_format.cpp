/*
 * Turns a replay into bytes and back. Encode has Body write the start, the claimed seconds and the
 * frames through a Writer, deflates that, and puts a header of fixed-size fields in front. Decode
 * checks the header, inflates the body and reads it through a Reader in the same order. The body
 * has no field names or tags, so a change on one side needs the same change on the other. Both
 * sides also carry the previous delta time from frame to frame and must update it alike. The first
 * fault ends decoding with its own error.
 */
#include "engine/replay/replay_format.h"

#include <cmath>

#include "engine/core/bits_as.h"
#include "engine/replay/deflate.h"

namespace qh::replay {
namespace {

// Values for the low two bits of a frame's head byte; the fourth value, 3, is refused by Decode.
constexpr unsigned kDtSame = 0, kDtMicros = 1, kDtRaw = 2;
// The largest count the head byte's top four bits can hold, so one head covers up to 16 frames.
constexpr unsigned kMaxRepeat = 15;

// Appends fields back to back without types or padding, so they can only be read by asking for the
// same ones in the same order.
class Writer {
 public:
  void Byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
  // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
  // 0x02: the cast keeps the low byte of 300 | 0x80, and 300 >> 7 leaves 2.
  void U(std::uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<std::uint8_t>(v));
  }
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. The right shift gives all ones for a negative v and zero otherwise.
  void S(std::int64_t v) { U((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
  // Shifting instead of copying memory puts the low byte first whatever the machine's own byte
  // order.
  void Fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void F64(double d) { Fixed(BitsAs<std::uint64_t>(d), 8); }
  void F32(float f) { Fixed(BitsAs<std::uint32_t>(f), 4); }
  // Longer text is cut to its first kMaxText bytes, as Reader::Str refuses a greater length.
  void Str(std::string_view s) {
    const std::size_t n = std::min(s.size(), kMaxText);
    U(n);
    out_.append(s.substr(0, n));
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// Takes fields off the front of a view, which must outlive it. A read that fails may already have
// moved the position, so callers give up at the first false.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool Byte(std::uint8_t& b) {
    if (pos_ >= in_.size()) return false;
    b = static_cast<std::uint8_t>(in_[pos_++]);
    return true;
  }
  // 0xAC 0x02 gives 0x2C + (2 << 7) = 44 + 256 = 300. At most ten bytes are taken, at shifts 0 to
  // 63; if the tenth still announces another, the number is refused.
  bool U(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool S(std::int64_t& v) {
    std::uint64_t u = 0;
    if (!U(u)) return false;
    // Undoes the zigzag: for u = 3, 1 ^ -1 gives -2; for u = 2, 1 ^ 0 gives 1.
    v = static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
    return true;
  }
  bool Fixed(std::uint64_t& v, int bytes) {
    v = 0;
    for (int i = 0; i < bytes; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      v |= static_cast<std::uint64_t>(b) << (8 * i);
    }
    return true;
  }
  bool F64(double& d) {
    std::uint64_t v = 0;
    if (!Fixed(v, 8)) return false;
    d = BitsAs<double>(v);
    return true;
  }
  bool F32(float& f) {
    std::uint64_t v = 0;
    if (!Fixed(v, 4)) return false;
    f = BitsAs<float>(static_cast<std::uint32_t>(v));
    return true;
  }
  bool Str(std::string& s) {
    std::uint64_t n = 0;
    // Compares n with the bytes left instead of adding it to pos_; pos_ never passes the end, so
    // the subtraction cannot wrap.
    if (!U(n) || n > kMaxText || n > in_.size() - pos_) return false;
    s.assign(in_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  bool done() const { return pos_ == in_.size(); }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

// The whole microseconds d is, when it is exactly that.
bool WholeMicros(double d, std::int64_t& us) {
  // Keeps NaN, infinities and huge values away from llround. The limit of 1e6 seconds is 1e12
  // microseconds, the bound Decode sets on a difference.
  if (!std::isfinite(d) || d < 0.0 || d > 1e6) return false;
  us = std::llround(d * 1e6);
  // Decode does this same division, so only a value it can rebuild passes. 0.016 gives 16000 and
  // comes back equal; 1.0 / 60 rounds to 16667, which gives 0.016667, so it is stored raw.
  return static_cast<double>(us) / 1e6 == d;
}

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself, as a replay must keep the
// very bits.
bool SameBits(double a, double b) { return BitsAs<std::uint64_t>(a) == BitsAs<std::uint64_t>(b); }

// The first byte holds the kind in its low four bits and a finger or flag above: a Move of finger
// 2 is 0x21, a Type made after the play is 0x16.
void WriteEvent(Writer& w, const Event& e) {
  const auto kind = static_cast<std::uint8_t>(e.kind);
  switch (e.kind) {
    case Event::Kind::Down:
    case Event::Kind::Move:
      w.Byte(static_cast<std::uint8_t>(kind | (e.finger & 0x0f) << 4));
      w.F32(e.position.x);
      w.F32(e.position.y);
      return;
    case Event::Kind::Up:
    case Event::Kind::Cancel: w.Byte(static_cast<std::uint8_t>(kind | (e.finger & 0x0f) << 4)); return;
    case Event::Kind::Key:
      w.Byte(kind);
      w.Byte(e.key);
      return;
    case Event::Kind::Press:
    case Event::Kind::Type:
      w.Byte(static_cast<std::uint8_t>(kind | (e.afterPlay ? 0x10 : 0)));
      w.Str(e.text);
      return;
    case Event::Kind::Ad:
      w.Byte(kind);
      // Format 1, delivered, event 3 packs to 1 | 4 | 0x30 = 0x35.
      w.Byte(static_cast<std::uint8_t>((e.adFormat & 3) | (e.adDelivered ? 4 : 0) | (e.adResumes ? 8 : 0) |
                                       (e.adEvent & 0x0f) << 4));
      return;
  }
}

// Reads what WriteEvent wrote and is strict about the rest: the kind is checked before the cast,
// and high bits with no use for that kind must be zero. On false, e may be half filled.
bool ReadEvent(Reader& r, Event& e) {
  std::uint8_t head = 0;
  if (!r.Byte(head) || (head & 0x0f) > static_cast<std::uint8_t>(Event::Kind::Ad)) return false;
  e.kind = static_cast<Event::Kind>(head & 0x0f);
  switch (e.kind) {
    case Event::Kind::Down:
    case Event::Kind::Move:
      e.finger = head >> 4;
      return r.F32(e.position.x) && r.F32(e.position.y) && std::isfinite(e.position.x) && std::isfinite(e.position.y);
    case Event::Kind::Up:
    case Event::Kind::Cancel: e.finger = head >> 4; return true;
    case Event::Kind::Key: return (head >> 4) == 0 && r.Byte(e.key);
    case Event::Kind::Press:
    case Event::Kind::Type:
      e.afterPlay = (head >> 4) == 1;
      return (head >> 4) <= 1 && r.Str(e.text);
    case Event::Kind::Ad: {
      std::uint8_t b = 0;
      if ((head >> 4) != 0 || !r.Byte(b)) return false;
      e.adFormat = b & 3;
      e.adDelivered = (b & 4) != 0;
      e.adResumes = (b & 8) != 0;
      e.adEvent = b >> 4;
      return e.adFormat <= 2 && e.adEvent <= 6;
    }
  }
  // The check of the head leaves only kinds that return above.
  return false;
}

// Lists are cut to their limits before their count is written, so the count always matches the
// items that follow.
std::string Body(const Replay& replay) {
  Writer w;
  const Start& s = replay.start;
  w.Str(s.scene);
  w.Fixed(s.seed, 8);
  w.F64(s.time);
  w.F64(s.unscaledTime);
  // The varint is unsigned; a negative number would turn into a huge one that Decode refuses.
  w.U(static_cast<std::uint64_t>(std::max(0, s.frame)));
  w.Byte(static_cast<std::uint8_t>(s.restart));
  w.U(s.restartAfterEvents);
  const std::size_t settings = std::min(s.settings.size(), kMaxSettings);
  w.U(settings);
  for (std::size_t i = 0; i < settings; ++i) {
    w.Str(s.settings[i].first);
    w.Str(s.settings[i].second);
  }
  w.U(s.gameFlags);
  w.Byte(s.adsLoaded);
  // The -1 for no ad goes out as 0xff, which Decode turns back into -1.
  w.Byte(static_cast<std::uint8_t>(s.adOnScreen));
  w.F64(s.adVideoSeconds);
  w.F64(s.adCloseDelay);
  const std::size_t fingers = std::min<std::size_t>(s.input.fingers.size(), kMaxFingers);
  w.U(fingers);
  for (std::size_t i = 0; i < fingers; ++i) {
    const auto& f = s.input.fingers[i];
    w.U(static_cast<std::uint64_t>(std::max(0, f.id)));
    w.F32(f.position.x);
    w.F32(f.position.y);
    w.F32(f.frameStart.x);
    w.F32(f.frameStart.y);
    w.Byte(static_cast<std::uint8_t>(f.phase));
    w.Byte(f.ending ? 1 : 0);
  }
  w.Byte(s.input.pointerHeld ? 1 : 0);
  w.F32(s.input.pointer.x);
  w.F32(s.input.pointer.y);
  w.F32(s.input.stationary);
  w.F64(replay.claimed.seconds);

  const auto& frames = replay.frames;
  w.U(frames.size());
  // Decode starts from the same zero, so a first frame with a delta of 0.0 needs only its head
  // byte.
  double previousDt = 0.0;
  std::int64_t previousMicros = 0;
  for (std::size_t i = 0; i < frames.size();) {
    const Frame& f = frames[i];
    std::uint8_t head = f.paused ? 4 : 0;
    std::int64_t micros = 0;
    unsigned dtKind = kDtRaw;
    if (SameBits(f.dt, previousDt)) {
      dtKind = kDtSame;
    } else if (WholeMicros(f.dt, micros)) {
      dtKind = kDtMicros;
    }
    head |= static_cast<std::uint8_t>(dtKind);
    const std::size_t events = std::min(f.events.size(), kMaxEventsPerFrame);
    // Folds like frames without events into one head. Twenty unpaused frames of 0.016 become two:
    // the first covers 16 with head 0xF1 and a stored 16000, the second covers 4 with head 0x30
    // and no delta, as it equals the previous one.
    unsigned repeat = 0;
    if (events == 0) {
      while (repeat < kMaxRepeat && i + 1 + repeat < frames.size()) {
        const Frame& next = frames[i + 1 + repeat];
        if (!next.events.empty() || next.paused != f.paused || !SameBits(next.dt, f.dt)) break;
        ++repeat;
      }
      head |= static_cast<std::uint8_t>(repeat << 4);
    } else {
      // The top four bits stay zero here, since Decode refuses a repeat on a frame with events.
      head |= 8;
    }
    w.Byte(head);
    if (dtKind == kDtMicros) {
      // Counted from the last delta stored as microseconds, not from the previous frame: 16000,
      // then a raw one, then 16100 writes 16000, the raw bits, then 100. Raw frames must therefore
      // leave previousMicros alone.
      w.S(micros - previousMicros);
      previousMicros = micros;
    } else if (dtKind == kDtRaw) {
      w.F64(f.dt);
    }
    if (events > 0) {
      w.U(events);
      for (std::size_t k = 0; k < events; ++k) WriteEvent(w, f.events[k]);
    }
    previousDt = f.dt;
    // Skips the frame itself and those its head already stands for.
    i += 1 + repeat;
  }
  return std::move(w.out());
}

Decoded Fail(DecodeError error, std::string why) {
  Decoded d;
  d.error = error;
  d.why = std::move(why);
  return d;
}


}  // namespace

// The simulation version, score and level travel only in the header, outside the compressed body.
// The frame count is in both, and Decode compares the two.
std::string Encode(const Replay& replay) {
  const std::string body = Body(replay);
  const std::string stream = Deflate(body);
  Writer w;
  for (char c : kMagic) w.Byte(static_cast<std::uint8_t>(c));
  w.Byte(kFormatVersion);
  w.Fixed(replay.start.simulation, 4);
  w.Fixed(static_cast<std::uint32_t>(replay.claimed.score), 4);
  w.Fixed(static_cast<std::uint32_t>(replay.claimed.level), 4);
  w.Fixed(replay.frames.size(), 4);
  // The inflated length has to be stored, as Inflate needs it to size its buffer.
  w.Fixed(body.size(), 4);
  w.Fixed(stream.size(), 4);
  w.out().append(stream);
  return std::move(w.out());
}

// On failure the result comes from Fail with an empty replay, so a half-read one never gets out.
Decoded Decode(std::string_view bytes) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return Fail(DecodeError::NotAReplay, "not a replay");
  Header header;
  if (!ReadHeader(bytes, header)) return Fail(DecodeError::Truncated, "truncated: the header is cut short");
  if (header.format != kFormatVersion)
    return Fail(DecodeError::OtherFormat, "other version: replay format " + std::to_string(header.format) +
                                              ", this game reads " + std::to_string(kFormatVersion));
  const std::uint32_t bodyLength = header.bodyLength;
  const std::uint32_t stored = header.storedLength;
  // Checked before Inflate, which allocates this many bytes up front.
  if (bodyLength > kMaxBody) return Fail(DecodeError::OutOfBounds, "out of bounds: the body is too large");
  // The subtraction would wrap on input shorter than kHeaderBytes, so it has to stay after
  // ReadHeader's check.
  if (bytes.size() - kHeaderBytes < stored) return Fail(DecodeError::Truncated, "truncated: the body is cut short");
  if (bytes.size() - kHeaderBytes > stored) return Fail(DecodeError::Malformed, "malformed: bytes after the body");
  std::optional<std::string> body = Inflate(bytes.substr(kHeaderBytes), bodyLength);
  if (!body) return Fail(DecodeError::Malformed, "malformed: the body does not inflate to its stated length");

  Decoded d;
  Replay& replay = d.replay;
  Start& s = replay.start;
  s.simulation = header.simulation;
  replay.claimed.score = header.score;
  replay.claimed.level = header.level;
  Reader r(*body);
  auto bad = [](const char* what) { return Fail(DecodeError::Malformed, std::string("malformed: ") + what); };
  // Varints are read into 64 bits and checked there, before they are narrowed to the replay's own
  // types.
  std::uint64_t frame = 0, settings = 0, flags = 0, restartAfter = 0;
  std::uint8_t restart = 0;
  // The || chain reads from left to right in the order Body wrote, so its terms cannot be
  // rearranged freely.
  if (!r.Str(s.scene) || !r.Fixed(s.seed, 8) || !r.F64(s.time) || !r.F64(s.unscaledTime) || !r.U(frame) ||
      !r.Byte(restart) || !r.U(restartAfter) || !r.U(settings))
    return bad("the start");
  // Checked before the cast, so that the enum only gets a value it names.
  if (restart > static_cast<std::uint8_t>(Start::Restart::AfterPlay) || restartAfter > kMaxEventsPerFrame)
    return bad("the restart");
  s.restart = static_cast<Start::Restart>(restart);
  s.restartAfterEvents = static_cast<std::uint32_t>(restartAfter);
  if (!std::isfinite(s.time) || !std::isfinite(s.unscaledTime) || s.time < 0 || s.unscaledTime < 0 ||
      frame > 0x7fffffff)
    return Fail(DecodeError::OutOfBounds, "out of bounds: the start clock");
  s.frame = static_cast<std::int32_t>(frame);
  if (settings > kMaxSettings) return Fail(DecodeError::OutOfBounds, "out of bounds: too many settings");
  for (std::uint64_t i = 0; i < settings; ++i) {
    std::string key, value;
    if (!r.Str(key) || !r.Str(value)) return bad("a setting");
    s.settings.emplace_back(std::move(key), std::move(value));
  }
  std::uint8_t onScreen = 0;
  if (!r.U(flags) || flags > 0xffffffffu || !r.Byte(s.adsLoaded) || !r.Byte(onScreen) || !r.F64(s.adVideoSeconds) ||
      !r.F64(s.adCloseDelay))
    return bad("the ads' start");
  s.gameFlags = static_cast<std::uint32_t>(flags);
  s.adOnScreen = onScreen == 0xff ? -1 : static_cast<std::int8_t>(onScreen);
  if (s.adOnScreen > 2 || !std::isfinite(s.adVideoSeconds) || !std::isfinite(s.adCloseDelay) ||
      s.adVideoSeconds < 0 || s.adVideoSeconds > 600 || s.adCloseDelay < 0 || s.adCloseDelay > 600)
    return Fail(DecodeError::OutOfBounds, "out of bounds: the ads' start");
  std::uint64_t fingers = 0;
  if (!r.U(fingers)) return bad("the input's start");
  if (fingers > kMaxFingers) return Fail(DecodeError::OutOfBounds, "out of bounds: too many fingers");
  auto finite = [](glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
  for (std::uint64_t i = 0; i < fingers; ++i) {
    Input::Snapshot::Finger f;
    std::uint64_t id = 0;
    std::uint8_t phase = 0, ending = 0;
    // Ids stop at 15 because an event's head byte has four bits for its finger.
    if (!r.U(id) || id > 15 || !r.F32(f.position.x) || !r.F32(f.position.y) || !r.F32(f.frameStart.x) ||
        !r.F32(f.frameStart.y) || !r.Byte(phase) || !r.Byte(ending) || phase > 4 || ending > 1 ||
        !finite(f.position) || !finite(f.frameStart))
      return bad("a finger");
    f.id = static_cast<int>(id);
    f.phase = static_cast<TouchPhase>(phase);
    f.ending = ending != 0;
    s.input.fingers.push_back(f);
  }
  std::uint8_t held = 0;
  if (!r.Byte(held) || held > 1 || !r.F32(s.input.pointer.x) || !r.F32(s.input.pointer.y) ||
      !r.F32(s.input.stationary) || !finite(s.input.pointer) || !std::isfinite(s.input.stationary) ||
      s.input.stationary < 0.0f || s.input.stationary > 100.0f)
    return bad("the pointer's start");
  s.input.pointerHeld = held != 0;

  if (!r.F64(replay.claimed.seconds)) return bad("the claimed result");
  if (!std::isfinite(replay.claimed.seconds)) return Fail(DecodeError::OutOfBounds, "out of bounds: the claimed seconds");

  std::uint64_t count = 0;
  if (!r.U(count)) return bad("the frame count");
  // Has to come before the reserve below, which would otherwise allocate whatever the data asks
  // for.
  if (count > kMaxFrames) return Fail(DecodeError::OutOfBounds, "out of bounds: too many frames");
  if (count != header.frames) return bad("the frame counts of the header and the body differ");
  auto& frames = replay.frames;
  frames.reserve(count);
  double previousDt = 0.0;
  std::int64_t previousMicros = 0;
  while (frames.size() < count) {
    std::uint8_t head = 0;
    // The body ended between two frames; a cut inside a frame is reported as malformed by the
    // checks below.
    if (!r.Byte(head)) return Fail(DecodeError::Truncated, "truncated: " + std::to_string(frames.size()) + " of " +
                                                               std::to_string(count) + " frames");
    Frame f;
    f.paused = (head & 4) != 0;
    switch (head & 3) {
      case kDtSame: f.dt = previousDt; break;
      case kDtMicros: {
        std::int64_t delta = 0;
        // Each head yields at least one frame, so at most 2,000,000 differences of up to 1e12 add
        // up: 2e18, which still fits in the 64-bit sum.
        if (!r.S(delta) || delta > 1'000'000'000'000 || delta < -1'000'000'000'000) return bad("a delta time");
        // Only this case moves the running count, just as in Body.
        previousMicros += delta;
        f.dt = static_cast<double>(previousMicros) / 1e6;
        break;
      }
      case kDtRaw:
        if (!r.F64(f.dt)) return bad("a delta time");
        break;
      default: return bad("a frame's head");
    }
    const unsigned repeat = head >> 4;
    if (head & 8) {
      // Body never writes this mix, nor an event count of zero, so both are refused.
      if (repeat != 0) return bad("a repeated frame with events");
      std::uint64_t n = 0;
      if (!r.U(n) || n == 0) return bad("an event count");
      if (n > kMaxEventsPerFrame) return Fail(DecodeError::OutOfBounds, "out of bounds: too many events in a frame");
      f.events.resize(n);
      for (Event& e : f.events)
        if (!ReadEvent(r, e)) return bad("an event");
    }
    previousDt = f.dt;
    // Tested before anything is added, so a repeat cannot push the list past the stated count.
    if (frames.size() + 1 + repeat > count) return bad("frames past the count");
    // The copies come first, because the last push moves f away; a repeat of 15 adds 16 frames in
    // all.
    for (unsigned k = 0; k < repeat; ++k) frames.push_back(f);
    frames.push_back(std::move(f));
  }
  // The count was reached, so whatever is left belongs to no field.
  if (!r.done()) return bad("bytes after the last frame");
  return d;
}

}  // namespace qh::replay
