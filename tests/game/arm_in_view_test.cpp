// The arm comes in from below the screen: however far the hand reaches, in every hand
// style and both modes, on the design screen and the tallest, the forearm's far end lies
// past the bottom edge (no stump shows).
#include <gtest/gtest.h>

#include "actors/hand_controller.h"
#include "content/gen/hands.h"
#include "engine/anim/animator.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/screen.h"
#include "engine/ui/viewport.h"
#include "play_fixture.h"
#include "profile/prefs_keys.h"

namespace qh::test {
namespace {

using ArmInView = PlayTest;

TEST_F(ArmInView, TheForearmRunsOffTheBottomOfTheScreenWhileTheHandReaches) {
  for (const char* scene : {"02_AdultMode", "03_ChildMode"}) {
    for (const std::string& hand : gen::HandNames()) {
      SCOPED_TRACE(std::string(scene) + " " + hand);
      PlayerPrefs::SetString(PrefsKeys::handPrefab, hand);
      LoadPlay(0, scene);
      HandController* h = HandController::_insdence.get();
      ASSERT_NE(h, nullptr);
      Input::FingerDown(0, {270.0f, 700.0f});
      ASSERT_TRUE(RunUntilTrue([&] { return h->HandAnimator->GetCurrentAnimatorStateInfo(0).IsName("HandHoldOut"); }, 3.0));
      Frame(3);
      GameObject* forearm = h->gameObject().FindChild("Rig/Forearm");
      ASSERT_NE(forearm, nullptr);
      const auto* r = forearm->GetComponent<MeshRenderer>();
      ASSERT_TRUE(r && r->mesh);
      const glm::vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
      const glm::mat4 m = forearm->transform.localToWorldMatrix();
      const glm::vec3 farEnd = m * glm::vec4(0.5f * (lo.x + hi.x), hi.y, hi.z, 1.0f);
      // On the design screen and on the tallest, whose extra rows all lie below the picture.
      for (float height : {960.0f, Viewport::kTallestHeight}) {
        Screen::Set({540.0f, height}, {0.0f, 0.0f, 540.0f, height});
        const glm::vec3 onScreen = Camera::main()->WorldToScreenPoint(farEnd);
        EXPECT_GT(onScreen.y, height) << "the arm ends on a screen " << height << " tall";
        const glm::vec3 wrist = Camera::main()->WorldToScreenPoint(forearm->transform.position());
        EXPECT_LT(wrist.y, height) << "the wrist is in view";
      }
      Screen::Reset();
      Input::FingerUp(0);
      Frame();
    }
  }
}

}  // namespace
}  // namespace qh::test
