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
  // A bake is spread evenly over this share of the change's time left, so it is done with
  // frames to spare whatever the frame rate.
  static constexpr float kBakeShare = 0.75f;
  // Rows to bake this frame, with `rowsLeft` to go, `secondsLeft` of the change and frames
  // of `deltaTime` seconds (0 while paused: a share as at 60 frames a second).
  static int RowsThisFrame(int rowsLeft, float secondsLeft, float deltaTime);

  bool childMode = false;

  void Update() override;
  void OnDestroy() override;

  // The desk being baked ahead (-1: none) and how far it is, for tests.
  int bakingIndex() const { return bake_ ? bakeIndex_ : -1; }
  int bakedRows() const { return bake_ ? bake_->rowsDone() : 0; }

 private:
  void BakeAhead(const std::shared_ptr<qh::Texture>& next, int index, float secondsLeft);

  std::vector<std::shared_ptr<qh::Texture>> desks_;
  std::optional<qh::gen::DeskBake> bake_;
  int bakeIndex_ = -1;
  float scale_ = 0.0f;
};
