/*
 * Folds the clocks, the pause flag and the object trees of the loaded scenes into one 64-bit
 * number. HashWorldState feeds a single Digest from start to end, and HashObject walks each tree
 * depth first, parent before children. The digest depends on order, so reordered siblings normally
 * change the result even when nothing else has.
 */
#include "engine/core/state_hash.h"

#include <cmath>
#include <string_view>

#include "engine/core/bits_as.h"
#include "engine/core/pause.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace qh {
namespace {

// FNV-1a, 64 bits.
class Digest {
 public:
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ULL;
  }
  void U32(std::uint32_t v) { Bytes(&v, sizeof v); }
  void U64(std::uint64_t v) { Bytes(&v, sizeof v); }
  void Text(std::string_view s) {
    // The length goes in first so that neighbouring texts cannot run together: "ab" then "c"
    // differs from "a" then "bc".
    U32(static_cast<std::uint32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  void Float(float f) { U32(std::isnan(f) ? 0x7fc00000u : BitsAs<std::uint32_t>(f)); }
  void Double(double d) { U64(std::isnan(d) ? 0x7ff8000000000000ULL : BitsAs<std::uint64_t>(d)); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

void HashObject(const GameObject& o, Digest& d) {
  d.Text(o.name);
  d.U32(o.activeSelf() ? 1u : 0u);
  const Transform& t = o.transform;
  for (int i = 0; i < 3; ++i) d.Float(t.localPosition[i]);
  for (int i = 0; i < 4; ++i) d.Float(t.localRotation[i]);
  for (int i = 0; i < 3; ++i) d.Float(t.localScale[i]);
  for (const auto& child : o.children())
    if (child->alive()) HashObject(*child, d);
  // Without this marker, A holding B would feed the same values as A followed by its sibling B.
  d.U32(0xffffffffu);  // the end of its children
}

}  // namespace

std::uint64_t HashWorldState() {
  Digest d;
  d.Double(Time::timeAsDouble());
  d.Double(Time::unscaledTime());
  d.U32(static_cast<std::uint32_t>(Time::frameCount()));
  d.U32(IsScenePaused() ? 1u : 0u);
  for (Scene* s : LoadedScenes()) {
    d.Text(s->name);
    for (const auto& r : s->roots())
      if (r->alive()) HashObject(*r, d);
  }
  return d.value();
}

}  // namespace qh
