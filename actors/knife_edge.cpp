#include "actors/knife_edge.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"

bool KnifeEdge::InCut() const {
  auto* animator = gameObject().GetComponent<qh::Animator>();
  if (!animator) return false;
  const auto info = animator->GetCurrentAnimatorStateInfo(0);
  return info.IsName("KnifeCut") || info.IsName("KnifeCut2");
}

bool KnifeEdge::ClaimCut() {
  if (claimed_) return false;
  claimed_ = true;
  return true;
}

void KnifeEdge::Update() {
  // Collisions come before Update in a frame: a claim made outside a cut (a knife that
  // appears on a hand) lasts for its own frame only.
  if (claimed_ && !InCut()) claimed_ = false;
}

void KnifeEdge::Dump(nlohmann::json& out) const { out["cutClaimed"] = claimed_; }
