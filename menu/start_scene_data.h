#pragma once
// Kept alive across scene changes from the start scene on, offering the same wipe as the
// menu. Every load of the start scene makes one more; _instance names the newest.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

class StartSceneData : public qh::Behaviour {
  QH_TYPE(StartSceneData)
 public:
  static inline qh::Ref<StartSceneData> _instance;

  void Start() override;
  void ResetData();

  QH_METHODS(StartSceneData, QH_METHOD(ResetData))
};
