#pragma once
// Pausing the scene, as a phone pauses a game under a full-screen ad or a pause panel.
//
// Any number of owners may hold a pause at once (an ad shown over a pause panel): the
// scene runs again only when the last owner lets go. Holding twice is holding once; a
// resume by an owner that holds nothing does nothing. A scene load clears every pause.
//
// A pause or resume takes effect at the next frame's clock. While a frame is paused:
//  - the game clock stands: Time::time() stays, Time::deltaTime() is 0 (the run clock,
//    Time::unscaledTime(), goes on);
//  - Start and Update of behaviours are skipped (not run with a zero delta): the scene's
//    behaviours see no frame at all, so nothing reads a touch meant for a panel;
//  - routines, delayed and repeating calls, delayed destroys and animators do not advance;
//  - no collision is detected or delivered (pending ones wait for the resume);
//  - the interface still takes input and draws (OnGUI runs), main-thread hand-overs from
//    workers still land, so a pause panel's buttons and an ad's own controls work.
namespace qh {

void PauseScene(const void* owner);
void ResumeScene(const void* owner);
bool IsScenePaused();

namespace ScenePause {
// Scene loads and test teardown: drop every owner.
void Clear();
}  // namespace ScenePause

}  // namespace qh
