// "96_IEnumeratorTest0403_Self" and "97_IEnumeratorTest0403_Other": Space fetches the
// board and deactivates IEnumeratorGO at once. In the first the test sits on that very
// object, so its fetch ends unanswered and the list stays empty; in the second
// IEnumeratorGO is a panel of its own and the reply fills the list.
#include "content/scenes/dev/dev_kit.h"
#include "content/scenes/dev/dev_scenes.h"
#include "content/scenes/ui_kit.h"
#include "devtools/ienumerator_test_0403.h"

namespace qh::content {
namespace {

void BuildRoutineScene(Scene& scene, bool self) {
  GameObject* canvas = dev::DevScreen(scene, self ? "Fetch on a deactivated object" : "Fetch, other object off",
                                      self ? "Space: fetch, then deactivate this panel (the fetch's owner)"
                                           : "Space: fetch, then deactivate the other panel");
  using namespace ui;
  const Color panelColour = self ? Color{0.85f, 0.30f, 0.30f, 1.0f} : Color{0.25f, 0.55f, 0.90f, 1.0f};
  GameObject* panel = Rect(canvas, "IEnumeratorGO", {0.5f, 0.5f}, {0.0f, 160.0f}, {400.0f, 160.0f});
  AddRounded(panel, panelColour, 24.0f);
  Label(panel, "Caption", self ? "IEnumeratorGO\n(holds the test)" : "IEnumeratorGO", {0.5f, 0.5f}, {0.0f, 0.0f},
        {380.0f, 140.0f}, 30, Colors::White, true);

  GameObject* holder = self ? panel : scene.CreateRoot("IEnumeratorTest0403");
  auto* test = holder->AddComponent<IEnumeratorTest0403>();
  test->IEnumeratorGO = panel;
  dev::Readout(canvas, "Records", 420.0f, [t = Ref<IEnumeratorTest0403>(test)]() -> std::string {
    if (!t || !t->_userDatasList) return "_userDatasList: empty";
    std::string line = "_userDatasList: " + std::to_string(t->_userDatasList->size()) + " records";
    if (!t->_userDatasList->empty()) line += ", first " + t->_userDatasList->front().userName;
    return line;
  });
}

}  // namespace

void BuildRoutineSelfScene(Scene& scene) { BuildRoutineScene(scene, true); }
void BuildRoutineOtherScene(Scene& scene) { BuildRoutineScene(scene, false); }

}  // namespace qh::content
