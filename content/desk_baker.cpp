#include "content/desk_baker.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/core/random.h"
#include "engine/render/gpu.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_manager.h"
#include "levels/level_from_json.h"

void DeskBaker::Update() {
  GameManager* gm = GameManager::_instance.get();
  if (!gm || !gm->deskMeshRenderer || !gm->deskMeshRenderer->material) return;
  if (desks_.empty()) desks_ = gm->deskTexLists;
  const std::shared_ptr<qh::Texture>& shown = gm->deskMeshRenderer->material->mainTexture;
  // The scale the renderer made the shown desk for; headless nothing is drawn, nothing baked.
  if (shown && shown->made()) scale_ = std::max(scale_, shown->madeScale());

  const qh::AnimatorStateInfo desk =
      gm->DeskAnimator ? gm->DeskAnimator->GetCurrentAnimatorStateInfo(0) : qh::AnimatorStateInfo{};
  const bool changing = desk.IsName("NextLevel");
  // Past its end the pick is made (this frame, or already: the source has moved on).
  const bool beforePick = changing && desk.normalizedTime < 1.0f;
  // The change swaps the desk on odd levels up to the last (currentLevel is already the new one).
  if (beforePick && scale_ > 0.0f && gm->currentLevel <= LevelFromJson::kLastLevel && gm->currentLevel % 2 == 1) {
    // The pick the change will draw, read from a copy of the play source.
    qh::RandomSource ahead = qh::Random::Play();
    const int t = ahead.Range(0, gm->deskTexCount);
    if (t >= 0 && static_cast<std::size_t>(t) < gm->deskTexLists.size()) {
      BakeAhead(gm->deskTexLists[static_cast<std::size_t>(t)], t, (1.0f - desk.normalizedTime) * desk.length);
      return;
    }
  }
  if (changing) return;
  bake_.reset();
  for (const auto& desk : desks_)
    if (desk && desk != shown && desk->made()) desk->Unload();
}

int DeskBaker::RowsThisFrame(int rowsLeft, float secondsLeft, float deltaTime) {
  const float frames = std::max(0.0f, secondsLeft) * kBakeShare / (deltaTime > 0.0f ? deltaTime : 1.0f / 60.0f);
  return std::clamp(static_cast<int>(std::ceil(rowsLeft / std::max(1.0f, frames))), 1, std::max(1, rowsLeft));
}

void DeskBaker::BakeAhead(const std::shared_ptr<qh::Texture>& next, int index, float secondsLeft) {
  if (!next || next->made() || !next->hasMaker()) {
    bake_.reset();
    return;
  }
  if (!bake_ || bakeIndex_ != index) {
    bake_.emplace(index, childMode, qh::gen::DeskTextureSize(scale_));
    bakeIndex_ = index;
  }
  const int rowsLeft = bake_->size() - bake_->rowsDone();
  if (bake_->Step(RowsThisFrame(rowsLeft, secondsLeft, qh::Time::deltaTime()))) {
    next->SetImage(bake_->Take());
    qh::gpu::PrepareTexture(next);  // uploaded while play still stands
    bake_.reset();
  }
}

void DeskBaker::OnDestroy() {
  for (const auto& desk : desks_)
    if (desk) desk->Unload();
}
