#pragma once
// The pause control of the play screens: the corner button, Escape or the back key open a
// panel (resume, sound and music switches, back to the menu) and stop the scene's clock
// while it is open (the engine's scene pause: routines, delayed calls, animators, the
// knife's cycle and the grab timer all stand). "Menu" first keeps a beaten best score on
// the device, with no leaderboard placement, then leaves as the result boards' Menu does.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class PauseMenu : public qh::Behaviour {
  QH_TYPE(PauseMenu)
 public:
  qh::Ref<qh::GameObject> PausePanel;
  qh::Ref<qh::Text> soundLabel;
  qh::Ref<qh::Text> musicLabel;

  void Start() override;
  void OnGUI() override;
  void OnDestroy() override;

  void PauseBtn();
  void ResumeBtn();
  void SoundBtn();
  void MusicBtn();
  void PauseMenuBtn();

  bool isOpen() const { return open_; }
  void Dump(nlohmann::json& out) const override;

  QH_METHODS(PauseMenu, QH_METHOD(PauseBtn), QH_METHOD(ResumeBtn), QH_METHOD(SoundBtn), QH_METHOD(MusicBtn),
             QH_METHOD(PauseMenuBtn))

 private:
  void ShowSwitches();
  bool open_ = false;
};
