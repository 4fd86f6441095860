// "95_testListScrit": two fields naming one list; each Space logs it one element longer.
#include "content/scenes/dev/dev_kit.h"
#include "content/scenes/dev/dev_scenes.h"
#include "devtools/test_list_scrit.h"

namespace qh::content {

void BuildListScene(Scene& scene) {
  GameObject* canvas = dev::DevScreen(scene, "Shared list", "Space: append 1000 through intList2, log intList1");
  auto* test = scene.CreateRoot("testListScrit")->AddComponent<testListScrit>();
  dev::Readout(canvas, "Lists", 200.0f, [t = Ref<testListScrit>(test)]() -> std::string {
    if (!t || !t->intList1) return "";
    return "intList1: " + std::to_string(t->intList1->size()) + " elements, intList2 " +
           (t->intList1 == t->intList2 ? "is the same list" : "is another list");
  });
}

}  // namespace qh::content
