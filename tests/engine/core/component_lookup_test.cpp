// Finding components by type: exact types, base classes, and more types than the lookup
// remembers at once.
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine_fixture.h"

namespace qh {
namespace {

// Puts 24 unrelated component types on one object, then a small class hierarchy on others, and
// asks for them by type. Part<N> yields as many distinct types as a test wants, while Runner,
// Walker and Behaviour form a chain of bases. The questions are repeated in rounds, so that later
// answers come from a lookup that has already been used for other types.
template <int N>
class Part : public Component {
  QH_TYPE(Part)
};

class Walker : public Behaviour {
  QH_TYPE(Walker)
};

class Runner : public Walker {
  QH_TYPE(Runner)
};

class ComponentLookupTest : public test::EngineTest {};

template <int... N>
void AddParts(GameObject& o, std::integer_sequence<int, N...>) {
  (o.AddComponent<Part<N>>(), ...);
}

template <int N>
void ExpectPart(GameObject& o) {
  // The part must sit at index N, which relies on AddParts adding in ascending order: a comma fold
  // runs left to right.
  EXPECT_EQ(o.GetComponent<Part<N>>(), o.components()[N].get()) << "part " << N;
}

template <int... N>
void ExpectParts(GameObject& o, std::integer_sequence<int, N...>) {
  (ExpectPart<N>(o), ...);
}

TEST_F(ComponentLookupTest, EveryTypeIsFoundAgainAfterMoreTypesThanAreRemembered) {
  GameObject* o = CreateGameObject("Many");
  constexpr auto parts = std::make_integer_sequence<int, 24>{};
  AddParts(*o, parts);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ExpectParts(*o, parts);
    // Part derives from Component directly, so this must miss in every round, however many parts
    // were looked up before it.
    EXPECT_EQ(o->GetComponent<Behaviour>(), nullptr);
  }
}

TEST_F(ComponentLookupTest, ABaseClassFindsItsDerivedComponentsButNotTheOtherWayRound) {
  GameObject* a = CreateGameObject("A");
  a->AddComponent<Part<0>>();
  Runner* runner = a->AddComponent<Runner>();
  GameObject* b = CreateGameObject("B");
  Walker* walker = b->AddComponent<Walker>();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a->GetComponent<Walker>(), runner);
    EXPECT_EQ(a->GetComponent<Behaviour>(), runner);
    EXPECT_EQ(a->GetComponent<Runner>(), runner);
    EXPECT_EQ(b->GetComponent<Walker>(), walker);
    EXPECT_EQ(b->GetComponent<Runner>(), nullptr);
    std::vector<Walker*> all;
    CreateGameObject("Root")->GetComponentsInChildren(all);
    EXPECT_TRUE(all.empty());
  }
}

}  // namespace
}  // namespace qh
