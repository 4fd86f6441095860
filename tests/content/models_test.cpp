// Hands, knives and bosses: rig structure, geometry and the conventions the animators
// and the cut rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/gen/hands.h"
#include "content/gen/knives.h"
#include "engine/core/log.h"
#include "mesh_checks.h"

namespace qh::gen {
namespace {

using testing::Bounds;
using testing::ExpectWellFormed;

// Gives the low corner of a part's box in model space. Vertices are stored relative to the part's
// pivot, so the pivot's rest position is added; hi is needed for the call and then dropped.
glm::vec3 WorldLow(const Model& m, int part) {
  glm::vec3 lo(1e9f), hi(-1e9f);
  Bounds(m.parts[part].mesh, RestPivot(m, part), lo, hi);
  return lo;
}

// Collects log lines while alive.
struct LogCatcher {
  // Has to stay declared before id: members are built in that order, and id's initializer
  // registers a listener that writes here.
  std::vector<std::string> lines;
  int id;
  // The listener holds this object's address, so a catcher must not be copied or moved while
  // registered.
  LogCatcher() : id(Debug::AddListener([this](std::string_view l) { lines.emplace_back(l); })) {}
  ~LogCatcher() { Debug::RemoveListener(id); }
};

TEST(Hands, EveryLookIsAWellFormedRigWithTheNamedJoints) {
  const std::vector<std::string> names = HandNames();
  ASSERT_GE(names.size(), 9u);
  // The order matters to LooksDifferFromEachOther below, which skips the pair at indices 0 and 1
  // because they share a skin.
  EXPECT_EQ(names[0], "Hand01_Base");
  EXPECT_EQ(names[1], "Hand01");
  for (const std::string& name : names) {
    const Model hand = MakeHand(name);
    ExpectWellFormed(hand, name);
    for (const char* part : {"Forearm", "Palm", "Thumb1", "Thumb2"})
      EXPECT_GE(FindPart(hand, part), 0) << name << " " << part;
    for (const char* finger : {"Index", "Middle", "Ring", "Pinky"}) {
      // Each joint hangs off the one before it, so bending one carries the rest.
      int parent = FindPart(hand, "Palm");
      // Walks out along the finger, with the joint just checked becoming the expected parent:
      // Index1 hangs off Palm, Index2 off Index1, Index3 off Index2.
      for (int k = 1; k <= 3; ++k) {
        const int part = FindPart(hand, std::string(finger) + std::to_string(k));
        ASSERT_GE(part, 0) << name << " " << finger << k;
        EXPECT_EQ(hand.parts[part].parent, parent) << name << " " << finger << k;
        parent = part;
      }
    }
  }
}

TEST(Hands, LieFlatOnTheDeskWithFingersTowardTheMoney) {
  for (const std::string& name : HandNames()) {
    SCOPED_TRACE(name);
    const Model hand = MakeHand(name);
    glm::vec3 lo(1e9f), hi(-1e9f);
    // The forearm is left out, so the height and width limits below apply to the hand alone.
    for (size_t i = 0; i < hand.parts.size(); ++i)
      if (hand.parts[i].name != "Forearm") Bounds(hand.parts[i].mesh, RestPivot(hand, static_cast<int>(i)), lo, hi);
    // Resting on the desk top, not floating and not sunk into it.
    EXPECT_NEAR(lo.y, 0.0f, 0.006f);
    EXPECT_LT(hi.y, 0.09f);
    // The palm in the middle, fingertips well ahead of it toward -z.
    const int palm = FindPart(hand, "Palm"), tip = FindPart(hand, "Middle3");
    EXPECT_NEAR(RestPivot(hand, palm).x, 0.0f, 1e-4f);
    // Forward is -z, so the fingertip joint must have a z at least 0.2 smaller than the palm's.
    EXPECT_LT(RestPivot(hand, tip).z, RestPivot(hand, palm).z - 0.2f);
    EXPECT_GT(hi.x - lo.x, 0.15f);  // a hand's width, thumb out
    EXPECT_LT(hi.x - lo.x, 0.4f);
    // The thumb sits on the -x side (a right hand seen from above).
    EXPECT_LT(RestPivot(hand, FindPart(hand, "Thumb3")).x, RestPivot(hand, FindPart(hand, "Index1")).x);
  }
}

TEST(Hands, LooksDifferFromEachOther) {
  const std::vector<std::string> names = HandNames();
  std::vector<glm::vec4> palmColour;
  for (const auto& n : names) {
    const Model hand = MakeHand(n);
    const MeshData& palm = hand.parts[FindPart(hand, "Palm")].mesh;
    glm::vec4 sum(0.0f);
    for (const auto& c : palm.colors) sum += c;
    // The plain average over the palm's vertices. The palm needs vertex colours, or this divides
    // by zero.
    palmColour.push_back(sum / static_cast<float>(palm.colors.size()));
  }
  // The base hand and the free default share a skin; every other pair differs.
  for (size_t a = 0; a < names.size(); ++a)
    for (size_t b = a + 1; b < names.size(); ++b) {
      if (a == 0 && b == 1) continue;
      const float d = glm::length(glm::vec3(palmColour[a] - palmColour[b]));
      // Close palms are not a failure yet. A pair 0.02 apart in each channel has a distance of
      // about 0.035, counts as the same tone, and is then judged on the last vertex colour of part
      // 0.
      if (d < 0.05f) {
        // Same tone: they must differ somewhere else (the forearm).
        const float arms = glm::length(
            glm::vec3(MakeHand(names[a]).parts[0].mesh.colors.back() - MakeHand(names[b]).parts[0].mesh.colors.back()));
        EXPECT_GT(arms, 0.05f) << names[a] << " vs " << names[b];
      }
    }
}

// Exact comparison with no tolerance, for models expected to come from the same steps. It looks at
// pivots, positions, colours and indices; part names, parents, normals and uvs are not compared.
// The part counts are checked first so that indexing b stays in range.
bool Same(const Model& a, const Model& b) {
  if (a.parts.size() != b.parts.size()) return false;
  for (size_t i = 0; i < a.parts.size(); ++i) {
    const MeshData &x = a.parts[i].mesh, &y = b.parts[i].mesh;
    if (a.parts[i].pivot != b.parts[i].pivot || x.positions != y.positions || x.colors != y.colors ||
        x.indices != y.indices)
      return false;
  }
  return true;
}

TEST(Hands, TheShopsFreeHandIsTheBaseHandPlayStartsWith) {
  EXPECT_TRUE(Same(MakeHand("Hand01"), MakeHand("Hand01_Base")));
}

// Each item is built twice in a row, so a generator whose result depended on state carried over
// from the previous call would fail.
TEST(Models, SameOutputEveryTime) {
  EXPECT_TRUE(Same(MakeHand("Hand08"), MakeHand("Hand08")));
  EXPECT_TRUE(Same(MakeKnife(5, true), MakeKnife(5, true)));
  EXPECT_TRUE(Same(MakeBoss(3), MakeBoss(3)));
  EXPECT_EQ(RenderHandIcon("Hand09", 48).rgba, RenderHandIcon("Hand09", 48).rgba);
}

TEST(Hands, UnknownNameLogsAndGivesTheBaseHand) {
  LogCatcher log;
  const Model hand = MakeHand("NoSuchHand");
  // Stops the test when nothing was logged, since the next line reads the first entry.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines[0].find("NoSuchHand"), std::string::npos);
  EXPECT_EQ(hand.parts.size(), MakeHand("Hand01_Base").parts.size());
  // The style lookup does not fall back as MakeHand does: an unknown name gives null, which
  // callers have to handle.
  EXPECT_EQ(FindHandStyle("NoSuchHand"), nullptr);
}

TEST(Hands, IconShowsTheHandOnATransparentBackground) {
  for (const std::string& name : {std::string("Hand01"), std::string("Hand06")}) {
    const Image icon = RenderHandIcon(name, 96);
    ASSERT_EQ(icon.width, 96);
    ASSERT_EQ(icon.height, 96);
    int opaque = 0;
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) opaque += icon.at(x, y)[3] > 200;
    EXPECT_EQ(icon.at(0, 0)[3], 0) << name;
    // Of 9216 pixels, more than 1152 and fewer than 6912 must be opaque, which rules out both a
    // tiny hand and one that fills the frame.
    EXPECT_GT(opaque, 96 * 96 / 8) << name << ": the hand should fill a good part of the picture";
    EXPECT_LT(opaque, 96 * 96 * 3 / 4) << name;
  }
}

// Names one model to build. The tests choose the builder by the first letter of kind, 'k' for
// MakeKnife and anything else for MakeBoss.
struct Blade {
  const char* kind;
  int index;
  bool child;
};

// Lists each knife and boss twice, first the adult set and then the child set; five knives and six
// bosses would give 22 entries.
std::vector<Blade> AllBlades() {
  std::vector<Blade> all;
  for (bool child : {false, true}) {
    for (int i = 0; i < KnifeCount(); ++i) all.push_back({"knife", i, child});
    for (int i = 0; i < BossCount(); ++i) all.push_back({"boss", i, child});
  }
  return all;
}

TEST(Knives, EveryKnifeAndBossIsWellFormedWithBladeGuardHandle) {
  EXPECT_GE(KnifeCount(), 5);
  EXPECT_EQ(BossCount(), 6);
  for (const Blade& b : AllBlades()) {
    const Model m = b.kind[0] == 'k' ? MakeKnife(b.index, b.child) : MakeBoss(b.index, b.child);
    const std::string what = std::string(b.kind) + " " + std::to_string(b.index) + (b.child ? " child" : "");
    ExpectWellFormed(m, what);
    // The blade has to be part 0, because the tests below read parts[0] as the blade without
    // looking it up.
    EXPECT_EQ(m.parts[0].name, "Blade") << what;
    EXPECT_GE(FindPart(m, "Guard"), 0) << what;
    EXPECT_GE(FindPart(m, "Handle"), 0) << what;
  }
}

TEST(Knives, EdgeLiesAlongXOnTheOriginWithTheHandleToPlusX) {
  for (const Blade& b : AllBlades()) {
    const Model m = b.kind[0] == 'k' ? MakeKnife(b.index, b.child) : MakeBoss(b.index, b.child);
    SCOPED_TRACE(std::string(b.kind) + " " + std::to_string(b.index) + (b.child ? " child" : ""));
    glm::vec3 lo(1e9f), hi(-1e9f);
    Bounds(m.parts[0].mesh, glm::vec3(0.0f), lo, hi);
    // The blade's lowest point is on the desk when the model sits at y = 0, centred on x.
    EXPECT_NEAR(lo.y, 0.0f, 1e-4f);
    // The sum of the two ends is twice the centre's x, so this lets the blade sit at most 0.0005
    // off centre.
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 1e-3f);
    // Long along x, thin across z: it cuts across the fingers' path.
    glm::vec3 alo(1e9f), ahi(-1e9f);
    // Flatten joins all parts into one mesh, so this box covers the handle and guard too, while lo
    // and hi cover the blade alone.
    Bounds(Flatten(m), glm::vec3(0.0f), alo, ahi);
    EXPECT_GT(ahi.x - alo.x, 4.0f * (ahi.z - alo.z));
    EXPECT_GT(hi.x - lo.x, 2.0f * (hi.z - lo.z));
    // The handle is toward +x, past the middle of the blade.
    EXPECT_GT(RestPivot(m, FindPart(m, "Handle")).x, 0.0f);
    // Nothing else reaches below the edge.
    for (size_t i = 1; i < m.parts.size(); ++i)
      EXPECT_GT(WorldLow(m, static_cast<int>(i)).y, -0.02f) << m.parts[i].name;
  }
}

TEST(Knives, BossesAreBiggerThanKnives) {
  // Comparing the longest knife with the shortest boss settles every pair at once. Size here is
  // the diagonal of the whole model's box, not its length along x.
  float longestKnife = 0, shortestBoss = 1e9f;
  for (int i = 0; i < KnifeCount(); ++i) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    Bounds(Flatten(MakeKnife(i)), glm::vec3(0), lo, hi);
    longestKnife = std::max(longestKnife, glm::length(hi - lo));
  }
  for (int i = 0; i < BossCount(); ++i) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    Bounds(Flatten(MakeBoss(i)), glm::vec3(0), lo, hi);
    shortestBoss = std::min(shortestBoss, glm::length(hi - lo));
    EXPECT_LT(hi.x - lo.x, 1.6f) << "boss " << i << " must fit on the desk";
  }
  EXPECT_GT(shortestBoss, longestKnife);
}

TEST(Knives, ChildVariantsAreThickerAndInOtherColours) {
  for (int i = 0; i < KnifeCount(); ++i) {
    const Model adult = MakeKnife(i), toy = MakeKnife(i, true);
    glm::vec3 alo(1e9f), ahi(-1e9f), tlo(1e9f), thi(-1e9f);
    Bounds(adult.parts[0].mesh, glm::vec3(0), alo, ahi);
    Bounds(toy.parts[0].mesh, glm::vec3(0), tlo, thi);
    // Thickness is the blade's extent along z: an adult blade of 0.02 needs a child blade above
    // 0.03.
    EXPECT_GT(thi.z - tlo.z, 1.5f * (ahi.z - alo.z)) << KnifeName(i);
    // Compares just the first vertex colour of each blade, so that vertex must differ between the
    // variants.
    EXPECT_NE(adult.parts[0].mesh.colors[0], toy.parts[0].mesh.colors[0]) << KnifeName(i);
  }
}

TEST(Knives, OutOfRangeLogsAndGivesTheFirst) {
  for (int bad : {-1, 99}) {
    // Made anew for each bad index, so the count starts from zero: one line from the knife call
    // and one from the boss call.
    LogCatcher log;
    const Model k = MakeKnife(bad), b = MakeBoss(bad);
    EXPECT_EQ(log.lines.size(), 2u);
    // Matches vertex counts, not the vertices themselves, as the sign that the first knife was
    // returned.
    EXPECT_EQ(Flatten(k).positions.size(), Flatten(MakeKnife(0)).positions.size());
    EXPECT_EQ(Flatten(b).positions.size(), Flatten(MakeBoss(0)).positions.size());
  }
  EXPECT_EQ(KnifeName(99), "");
  EXPECT_FALSE(BossName(0).empty());
}

}  // namespace
}  // namespace qh::gen
