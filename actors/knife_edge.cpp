#include "actors/knife_edge.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"

void KnifeEdge::OnCollisionEnter(const qh::Collision& collision) {
  if (collision.tag != "Hands" || sheathed_) return;
  SetColliders(false);
  sheathed_ = true;
}

void KnifeEdge::Update() {
  if (!sheathed_) return;
  auto* animator = gameObject().GetComponent<qh::Animator>();
  const auto info = animator ? animator->GetCurrentAnimatorStateInfo(0) : qh::AnimatorStateInfo{};
  if (info.IsName("KnifeCut") || info.IsName("KnifeCut2")) return;
  SetColliders(true);
  sheathed_ = false;
}

void KnifeEdge::SetColliders(bool on) {
  std::vector<qh::Collider*> colliders;
  gameObject().GetComponentsInChildren(colliders, true);
  for (auto* c : colliders) c->enabled = on;
}

void KnifeEdge::Dump(nlohmann::json& out) const { out["sheathed"] = sheathed_; }
