#pragma once
// On the desk: its pictures made only when needed. The shown desk is made when it is first
// drawn; while the desk plays its level change (play stands still) the desk the change will
// pick is baked a few rows a frame, so play never waits for it; desks no longer shown are
// let go, and all of them when the scene goes. Only looks: it draws nothing from the play
// random source, it only reads where that source stands.
#include <memory>
#include <optional>
#include <vector>

#include "content/gen/desk_bake.h"
#include "engine/core/behaviour.h"
#include "engine/image/texture.h"

class DeskBaker final : public qh::Behaviour {
  QH_TYPE(DeskBaker)
 public:
  // Frames a bake is spread over: done well inside the change's 1.8 s even at 30 frames a second.
  static constexpr int kBakeFrames = 40;

  bool childMode = false;

  void Update() override;
  void OnDestroy() override;

  // The desk being baked ahead (-1: none) and how far it is, for tests.
  int bakingIndex() const { return bake_ ? bakeIndex_ : -1; }
  int bakedRows() const { return bake_ ? bake_->rowsDone() : 0; }

 private:
  void BakeAhead(const std::shared_ptr<qh::Texture>& next, int index);

  std::vector<std::shared_ptr<qh::Texture>> desks_;
  std::optional<qh::gen::DeskBake> bake_;
  int bakeIndex_ = -1;
  float scale_ = 0.0f;
};
