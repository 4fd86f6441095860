#pragma once
// Resources by path ("DeskTex/3", "CountryImg/12", "Hands/Hand01"), as Unity's Resources
// folder: content/ registers a factory per (type, path) at start-up; the first Load
// builds the object and later loads return the same one while anyone holds it. Once the
// last holder lets go (the scene that showed it is gone) it is freed, and the next Load
// builds it again.
// A path may hold one object of each type (a Texture and a Sprite of the same picture).
// A missing path (or one without an object of the asked type) gives null and ONE log
// line "Resources.Load: nothing at 'PATH'" per call; it never throws.
//
//   Resources::Register<Texture>("DeskTex/0", [] { return MakeDeskTexture(0); });
//   std::shared_ptr<Texture> tex = Resources::Load<Texture>("DeskTex/0");
//   Resources::RegisterPrefab("Hands/Hand01", handPrefab);
//   Prefab p = Resources::LoadPrefab("Hands/Hand01");   // empty Prefab + log line when missing
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/prefab.h"

namespace qh::Resources {

using ErasedFactory = std::function<std::shared_ptr<void>()>;

// Type-erased store; use the templates below.
void RegisterErased(std::type_index type, std::string path, ErasedFactory factory);
std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path, bool logMissing);
bool HasErased(std::type_index type, std::string_view path);
// Registered paths equal to folder or under folder + "/", in registration order.
std::vector<std::string> PathsErased(std::type_index type, std::string_view folder);

template <class T>
void Register(std::string path, std::function<std::shared_ptr<T>()> factory) {
  RegisterErased(std::type_index(typeid(T)), std::move(path),
                 [f = std::move(factory)]() -> std::shared_ptr<void> { return f ? f() : nullptr; });
}

template <class T>
std::shared_ptr<T> Load(std::string_view path) {
  return std::static_pointer_cast<T>(LoadErased(std::type_index(typeid(T)), path, true));
}

// Whether Load<T>(path) would find something (no log line).
template <class T>
bool Exists(std::string_view path) {
  return HasErased(std::type_index(typeid(T)), path);
}

// Every object of type T directly or indirectly under folder ("CountryImg"), in
// registration order.
template <class T>
std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
  std::vector<std::shared_ptr<T>> out;
  for (const auto& p : PathsErased(std::type_index(typeid(T)), folder))
    if (auto obj = LoadErased(std::type_index(typeid(T)), p, false)) out.push_back(std::static_pointer_cast<T>(obj));
  return out;
}

void RegisterPrefab(std::string path, Prefab prefab);
Prefab LoadPrefab(std::string_view path);

// Forgets every registration and cached object.
void Clear();

}  // namespace qh::Resources
