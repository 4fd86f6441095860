#pragma once
// The developer scenes, each for one tool or check; none is reached from the game's menus.
namespace qh::content {
void RegisterSeedingScene();          // "90_CreatUserData"
void RegisterCipherScene();           // "91_TestDataEncryption"
void RegisterChangeTextureScene();    // "92_TestChangeTexture"
void RegisterParticleScene();         // "93_TestParticalAPI"
void RegisterStringScene();           // "94_TestString"
void RegisterListScene();             // "95_testListScrit"
void RegisterRoutineScenes();         // "96_IEnumeratorTest0403_Self", "97_IEnumeratorTest0403_Other"
}  // namespace qh::content
