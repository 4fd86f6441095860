// The desk fills the view to the screen's edges: on the design screen and the tallest one,
// with its picture at the top or as far down as a notch can put it, every sight line through
// the screen's top and bottom rows meets the desk's top, not the room beyond it; and the
// shade behind the score reaches the top row.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "play_fixture.h"

namespace qh::test {
namespace {

class DeskInView : public PlayTest {
 protected:
  void TearDown() override {
    Screen::Reset();
    PlayTest::TearDown();
  }
};

TEST_F(DeskInView, EverySightLineThroughTheTopAndBottomRowsMeetsTheDeskUnderTheShade) {
  struct Case {
    const char* what;
    glm::vec2 size;
    UIRect safe;
  };
  const Case cases[] = {
      {"the design screen", {540, 960}, {0, 0, 540, 960}},
      {"a tall phone with a notch", {540, 1169}, {0, 65, 540, 1025}},
      {"the tallest screen, no insets", {540, 1280}, {0, 0, 540, 1280}},
      {"the tallest screen, its picture as low as it goes", {540, 1280}, {0, 320, 540, 960}},
  };
  for (const char* scene : {"02_AdultMode", "03_ChildMode"}) {
    LoadPlay(0, scene);
    GameObject* desk = Find("Desk");
    ASSERT_NE(desk, nullptr) << scene;
    const auto* r = desk->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r && r->mesh) << scene;
    GameObject* shade = Find("TopShade");
    ASSERT_NE(shade, nullptr) << scene;
    const glm::mat4 m = desk->transform.localToWorldMatrix();
    const glm::vec3 lo = m * glm::vec4(r->mesh->boundsMin(), 1.0f), hi = m * glm::vec4(r->mesh->boundsMax(), 1.0f);
    for (const Case& c : cases) {
      Screen::Set(c.size, c.safe);
      // The shade's own top is an edge: it must lie above the screen's.
      EXPECT_LE(CanvasRectOf(*shade).y, 0.0f) << scene << ", " << c.what << ": the shade stops below the top";
      for (float y : {0.0f, c.size.y})
        for (float x : {0.0f, 270.0f, 540.0f}) {
          const std::string where = std::string(scene) + ", " + c.what + ", at " + std::to_string(int(x)) + "," +
                                    std::to_string(int(y));
          const Ray ray = Camera::main()->ScreenPointToRay({x, y});
          ASSERT_LT(ray.direction.y, 0.0f) << where << ": looks above the desk";
          const glm::vec3 hit = ray.origin + ray.direction * ((hi.y - ray.origin.y) / ray.direction.y);
          EXPECT_TRUE(hit.x > lo.x && hit.x < hi.x && hit.z > lo.z && hit.z < hi.z)
              << where << ": sees the room at " << hit.x << "," << hit.z;
        }
    }
  }
}

}  // namespace
}  // namespace qh::test
