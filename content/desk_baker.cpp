#include "content/desk_baker.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_manager.h"

void DeskBaker::Update() {
  GameManager* gm = GameManager::_instance.get();
  if (!gm || !gm->deskMeshRenderer || !gm->deskMeshRenderer->material) return;
  if (desks_.empty()) desks_ = gm->deskTexLists;
  const std::shared_ptr<qh::Texture>& shown = gm->deskMeshRenderer->material->mainTexture;
  // The scale the renderer made the shown desk for; headless nothing is drawn, nothing baked.
  if (shown && shown->made()) scale_ = std::max(scale_, shown->madeScale());

  const bool changing = gm->DeskAnimator && gm->DeskAnimator->GetCurrentAnimatorStateInfo(0).IsName("NextLevel");
  // The change swaps the desk on odd levels up to 29 (currentLevel is already the new one).
  if (changing && scale_ > 0.0f && gm->currentLevel <= 29 && gm->currentLevel % 2 == 1) {
    // The pick the change will draw, read from a copy of the play source.
    qh::RandomSource ahead = qh::Random::Play();
    const int t = ahead.Range(0, gm->deskTexCount);
    if (t >= 0 && static_cast<std::size_t>(t) < gm->deskTexLists.size()) {
      BakeAhead(gm->deskTexLists[static_cast<std::size_t>(t)], t);
      return;
    }
  }
  if (changing) return;
  bake_.reset();
  for (const auto& desk : desks_)
    if (desk && desk != shown && desk->made()) desk->Unload();
}

void DeskBaker::BakeAhead(const std::shared_ptr<qh::Texture>& next, int index) {
  if (!next || next->made() || !next->hasMaker()) {
    bake_.reset();
    return;
  }
  if (!bake_ || bakeIndex_ != index) {
    bake_.emplace(index, childMode, qh::gen::DeskTextureSize(scale_));
    bakeIndex_ = index;
  }
  if (bake_->Step((bake_->size() + kBakeFrames - 1) / kBakeFrames)) {
    next->SetImage(bake_->Take());
    bake_.reset();
  }
}

void DeskBaker::OnDestroy() {
  for (const auto& desk : desks_)
    if (desk) desk->Unload();
}
