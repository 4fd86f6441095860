// The frame digest that two builds' runs are compared by: it sees every placement bit, the
// active flags and the order of objects, and takes every NaN as one value (builds differ in
// a NaN's payload, never in play).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/core/scene.h"
#include "engine/core/state_hash.h"
#include "engine_fixture.h"

namespace qh::test {
namespace {

float WithBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

class StateHashTest : public EngineTest {
 protected:
  // Digest of a world of a parent and a child, the child changed by `change`.
  std::uint64_t HashOf(const std::function<void(GameObject& parent, GameObject& child)>& change) {
    ResetEngine();
    GameObject* parent = CreateGameObject("Parent");
    GameObject* child = CreateGameObject("Child", &parent->transform);
    child->transform.localPosition = {1.0f, 2.0f, 3.0f};
    change(*parent, *child);
    return HashWorldState();
  }
};

TEST_F(StateHashTest, SeesEveryBitOfPlacementButNotANaNsPayload) {
  const std::uint64_t base = HashOf([](GameObject&, GameObject&) {});
  EXPECT_EQ(HashOf([](GameObject&, GameObject&) {}), base) << "the same world, the same digest";
  struct Case {
    const char* what;
    std::function<void(GameObject&, GameObject&)> change;
  };
  const Case changes[] = {
      {"a position's last bit", [](GameObject&, GameObject& c) { c.transform.localPosition.x = std::nextafter(1.0f, 2.0f); }},
      {"a rotation's last bit", [](GameObject&, GameObject& c) { c.transform.localRotation.w = std::nextafter(1.0f, 0.0f); }},
      {"a scale", [](GameObject& p, GameObject&) { p.transform.localScale.z = 2.0f; }},
      {"the sign of a zero", [](GameObject& p, GameObject&) { p.transform.localPosition.y = -0.0f; }},
      {"an inactive child", [](GameObject&, GameObject& c) { c.SetActive(false); }},
      {"a name", [](GameObject&, GameObject& c) { c.name = "Other"; }},
      {"the child moved to the root", [](GameObject&, GameObject& c) { c.transform.SetParent(nullptr, false); }},
  };
  for (const Case& c : changes) EXPECT_NE(HashOf(c.change), base) << c.what;

  const float quiet = std::numeric_limits<float>::quiet_NaN(), other = WithBits(0xffc01234u);
  ASSERT_NE(std::memcmp(&quiet, &other, sizeof quiet), 0);
  EXPECT_EQ(HashOf([&](GameObject&, GameObject& c) { c.transform.localPosition.x = quiet; }),
            HashOf([&](GameObject&, GameObject& c) { c.transform.localPosition.x = other; }));
}

}  // namespace
}  // namespace qh::test
