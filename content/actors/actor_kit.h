#pragma once
// Shared pieces of the actor templates: where things stand on the desk, generated models
// turned into object trees with shared meshes, and a compact way to key clips.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/gen/model.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace qh::content::actors {

// The desk layout, world units (metres), desk top at y = 0, the player at +z.
inline constexpr float kHandZ = 0.25f;         // wrist of the resting hand
inline constexpr float kReach = 0.32f;         // how far a grab slides the hand toward the stack
inline constexpr float kBladeZ = -0.20f;       // the line the knife cuts across
inline constexpr float kBladeX = -0.04f;       // middle of the edge, over the middle of the hand
inline constexpr float kCopyBladeZ = -0.31f;   // the second boss cuts nearer the stack
inline constexpr float kMoneyZ = -0.46f;       // middle of the banknote stack
inline constexpr float kRestHeight = 0.21f;    // the knife hovers here between strikes,
inline constexpr float kRestSide = 0.22f;      // off to its handle's side of the path
inline constexpr float kReadyHeight = 0.36f;   // and winds up to here

// A generated model with its meshes uploaded once and shared by every copy.
struct SharedModel {
  gen::Model model;  // part names, parents, pivots, and positions and triangles (for bounds)
  std::vector<std::shared_ptr<Mesh>> meshes;
};
const SharedModel& CachedModel(const std::string& key, const std::function<gen::Model()>& make);

// Builds the parts under parent, each a child object at its pivot with a renderer.
// Returns the part objects by part index.
std::vector<GameObject*> AddModel(GameObject& parent, const SharedModel& model, const std::shared_ptr<Material>& material,
                                  bool castShadows);
// "Forearm/Palm/Index1": a part's path below the object the model was added to.
std::string PartPath(const gen::Model& model, int part);
// Object-space bounds of a part's own mesh.
std::pair<glm::vec3, glm::vec3> PartBounds(const gen::Model& model, int part);

// Keys one channel of a clip: {{time, value}, ...}.
void Keys(AnimationClip& clip, std::string_view path, AnimChannel channel,
          std::initializer_list<std::pair<float, float>> keys);

}  // namespace qh::content::actors
