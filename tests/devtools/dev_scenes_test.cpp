// Every developer scene is listed for --help, loads, and runs headless through a few
// seconds of its keys and touches without an error in the log.
#include <set>

#include "content/scenes/scenes.h"
#include "dev_fixture.h"

namespace qh::test {
namespace {

using DevScenes = DevSceneTest;

TEST_F(DevScenes, EveryRegisteredSceneIsListedAndEveryListedOneExists) {
  std::set<std::string> listed;
  for (const content::SceneSummary& s : content::SceneSummaries()) {
    EXPECT_TRUE(SceneManager::Exists(s.name)) << s.name;
    EXPECT_FALSE(s.about.empty()) << s.name;
    listed.insert(s.name);
  }
  for (const std::string& name : SceneManager::Names()) EXPECT_TRUE(listed.count(name)) << name << " is not listed";
}

TEST_F(DevScenes, EachRunsItsKeysAndTouchesWithoutErrors) {
  const char* scenes[] = {"90_CreatUserData",    "91_TestDataEncryption", "92_TestChangeTexture",
                          "93_TestParticalAPI",  "94_TestString",         "95_testListScrit",
                          "96_IEnumeratorTest0403_Self", "97_IEnumeratorTest0403_Other"};
  for (const char* scene : scenes) {
    log_.clear();
    Load(scene);
    for (KeyCode k : {KeyCode::Space, KeyCode::Z, KeyCode::E, KeyCode::D}) {
      Press({k});
      Input::FingerDown(0, {270, 480});
      Frame();
      Input::FingerUp(0);
      Frame(20);
    }
    for (const std::string& line : log_) {
      EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << scene << ": " << line;
      EXPECT_EQ(line.find("NullReference"), std::string::npos) << scene << ": " << line;
    }
  }
}

}  // namespace
}  // namespace qh::test
