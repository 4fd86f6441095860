// "90_CreatUserData": the seeding tool on its own, posting to whichever board the run
// uses (the built-in one unless --leaderboard says otherwise).
#include "content/scenes/dev/dev_kit.h"
#include "content/scenes/dev/dev_scenes.h"
#include "profile/creat_user_data.h"

namespace qh::content {

void BuildSeedingScene(Scene& scene) {
  dev::DevScreen(scene, "Leaderboard seeding",
                 "Space: a player with a Chinese nickname (country 1)\nZ: a player with an English name and a flag");
  scene.CreateRoot("CreatUserData")->AddComponent<CreatUserData>();
}

}  // namespace qh::content
