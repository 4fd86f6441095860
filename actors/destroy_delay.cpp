/*
 * Start launches a routine that waits DestroyDelayTime, then destroys the whole game object, not
 * just this behaviour.
 */
#include "actors/destroy_delay.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

void DestroyDelay::Start() { StartCoroutine("DestroyGO", DestroyGO()); }

qh::Routine DestroyDelay::DestroyGO() {
  co_await qh::Wait(DestroyDelayTime);
  qh::Destroy(&gameObject());
}

void DestroyDelay::Dump(nlohmann::json& out) const { out["DestroyDelayTime"] = DestroyDelayTime; }
