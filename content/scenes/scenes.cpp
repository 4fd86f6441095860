/*
 * Keeps one table of the scenes that can be loaded and serves it in two forms: RegisterScenes
 * gives each name and builder to the scene manager, and SceneSummaries copies each name and
 * description into a list. Both walk the same table, so a new row reaches both. In the browser
 * build the developer rows drop out together with the header that declares their builders.
 */
#include "content/scenes/scenes.h"

#ifndef __EMSCRIPTEN__
#include "content/scenes/dev/dev_scenes.h"
#endif
#include "engine/core/scene.h"

namespace qh::content {
namespace {

struct SceneRow {
  const char* name;
  void (*build)(Scene&);
  const char* about;
};

// The browser build ships what play uses (the menu and the two modes) and the engine's
// small check scene, which its tests drive.
constexpr SceneRow kScenes[] = {
    {"00_EngineTest", BuildEngineTestScene, "engine check: routines, delayed calls, templates, random sources"},
#ifndef __EMSCRIPTEN__
    {"00_RenderDemo", BuildRenderDemoScene, "one of everything the renderer and the interface draw"},
#endif
    {"01_Start", BuildStartScene, "the start menu"},
    {"02_AdultMode", BuildAdultModeScene, "play"},
    {"03_ChildMode", BuildChildModeScene, "play in child mode"},
#ifndef __EMSCRIPTEN__
    {"90_CreatUserData", BuildSeedingScene, "developer: seed the leaderboard (Space, Z)"},
    {"91_TestDataEncryption", BuildCipherScene, "developer: text cipher (E enciphers, D deciphers)"},
    {"92_TestChangeTexture", BuildChangeTextureScene, "developer: texture (click) and flag (Space) swapping"},
    {"93_TestParticalAPI", BuildParticleScene, "developer: particle settings in labels, TestScore setting, sphere jump"},
    {"94_TestString", BuildStringScene, "developer: the no-network warning as a long text"},
    {"95_testListScrit", BuildListScene, "developer: two fields naming one list (Space)"},
    {"96_IEnumeratorTest0403_Self", BuildRoutineSelfScene,
     "developer: a fetch whose owner is deactivated never answers (Space)"},
    {"97_IEnumeratorTest0403_Other", BuildRoutineOtherScene,
     "developer: a fetch answers when another object is deactivated (Space)"},
#endif
};

}  // namespace

// Passes on the name and builder only; the description stays behind for SceneSummaries.
void RegisterScenes() {
  for (const SceneRow& row : kScenes) SceneManager::Register(row.name, row.build);
}

// Copied from the table on the first call, in table order, and kept, so the returned reference
// stays valid. It needs no RegisterScenes call first.
const std::vector<SceneSummary>& SceneSummaries() {
  static const std::vector<SceneSummary> summaries = [] {
    std::vector<SceneSummary> out;
    for (const SceneRow& row : kScenes) out.push_back({row.name, row.about});
    return out;
  }();
  return summaries;
}

}  // namespace qh::content
