// The animator step's list of animators: one destroyed and another made in its place (in
// the same frame, or at the address the dead one freed) is stepped like any other.
#include <gtest/gtest.h>

#include <functional>

#include "anim_fixture.h"

namespace qh::test {
namespace {

// Destroys one animated object and makes another in the same Update.
class Replacer : public Behaviour {
  QH_TYPE(Replacer)
 public:
  GameObject* victim = nullptr;
  std::function<Animator*()> make;
  Animator* made = nullptr;
  void Update() override {
    if (!victim) return;
    Destroy(victim);
    victim = nullptr;
    made = make();
  }
};

using AnimatorListTest = AnimTest;

TEST_F(AnimatorListTest, AReplacementIsSteppedEveryFrame) {
  struct Case {
    const char* name;
    bool sameFrame;  // made in the Update that destroys the old one; else once it is freed
  };
  for (const Case& c : {Case{"same frame", true}, Case{"after it is freed", false}}) {
    SCOPED_TRACE(c.name);
    Animator* other = MakeAnimated("Other");  // keeps the list from emptying
    Animator* old = MakeAnimated("Old");
    Frame(2);  // the step's list is now made and reused
    Animator* made = nullptr;
    if (c.sameFrame) {
      auto* r = CreateGameObject("Replacer")->AddComponent<Replacer>();
      r->victim = &old->gameObject();
      r->make = [this] { return MakeAnimated("New"); };
      Frame();
      made = r->made;
    } else {
      Destroy(&old->gameObject());
      Frame();
      made = MakeAnimated("New");
      Frame();
    }
    // Stepped in the frame it was made (its step comes after Update), and every frame on.
    for (int k = 1; k <= 3; ++k) {
      EXPECT_NEAR(made->GetCurrentAnimatorStateInfo(0).normalizedTime, k / 60.0f, 1e-4);
      Frame();
    }
    Destroy(&made->gameObject());
    Destroy(&other->gameObject());
    Frame();
  }
}

}  // namespace
}  // namespace qh::test
