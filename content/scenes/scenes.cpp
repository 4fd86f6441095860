#include "content/scenes/scenes.h"

#include "content/scenes/dev/dev_scenes.h"
#include "engine/core/scene.h"

namespace qh::content {

void RegisterScenes() {
  RegisterEngineTestScene();
  RegisterRenderDemoScene();
  RegisterStartScene();
  RegisterPlayScenes();
  RegisterDeveloperScenes();
}

void RegisterDeveloperScenes() {
  RegisterSeedingScene();
#ifndef __EMSCRIPTEN__
  RegisterCipherScene();  // the cipher is OpenSSL's, which the browser build has not
#endif
  RegisterChangeTextureScene();
  RegisterParticleScene();
  RegisterStringScene();
  RegisterListScene();
  RegisterRoutineScenes();
}

const std::vector<SceneSummary>& SceneSummaries() {
  static const std::vector<SceneSummary> scenes = {
      {"00_EngineTest", "engine check: routines, delayed calls, templates, random sources"},
      {"00_RenderDemo", "one of everything the renderer and the interface draw"},
      {"01_Start", "the start menu"},
      {"02_AdultMode", "play"},
      {"03_ChildMode", "play in child mode"},
      {"90_CreatUserData", "developer: seed the leaderboard (Space, Z)"},
      {"91_TestDataEncryption", "developer: text cipher (E enciphers, D deciphers)"},
      {"92_TestChangeTexture", "developer: texture (click) and flag (Space) swapping"},
      {"93_TestParticalAPI", "developer: particle settings in labels, TestScore setting, sphere jump"},
      {"94_TestString", "developer: the no-network warning as a long text"},
      {"95_testListScrit", "developer: two fields naming one list (Space)"},
      {"96_IEnumeratorTest0403_Self", "developer: a fetch whose owner is deactivated never answers (Space)"},
      {"97_IEnumeratorTest0403_Other", "developer: a fetch answers when another object is deactivated (Space)"},
  };
  return scenes;
}

}  // namespace qh::content
