/*
 * Supplies the start scene's hand pictures and menu icons, drawn by code and kept through the
 * baking layer. Registering only ties a path to a loader lambda, which draws when it is run;
 * BakeHandIconAhead can have the drawing done earlier. Both routes build their key with
 * HandIconKey, so the loader asks for the same entry that was baked ahead. Menu icons bypass the
 * path registry and come from a cache by name.
 */
#include "content/start_resources.h"

#include <algorithm>
#include <functional>
#include <map>

#include "content/actors/actor_templates.h"
#include "content/baked_art.h"
#include "content/gen/hands.h"
#include "content/gen/menu_icons.h"
#include "content/play_resources.h"
#include "engine/assets/resources.h"
#include "engine/image/texture.h"

namespace qh::content {

std::string HandIconPath(std::string_view hand) { return "HandIcon/" + std::string(hand); }

namespace {

constexpr int kHandIconSize = 180;

// The size is part of the key, as in "hand-icon-Hand01-180", so changing kHandIconSize asks for a
// new entry instead of one drawn at the old size.
std::string HandIconKey(const std::string& hand) { return "hand-icon-" + hand + "-" + std::to_string(kHandIconSize); }

}  // namespace

bool BakeHandIconAhead(std::string_view hand) {
  const auto& names = gen::HandNames();
  if (std::find(names.begin(), names.end(), hand) == names.end()) return false;
  const std::string name(hand);
  // The lambda owns a copy of the name, because the worker may run it after the caller's view has
  // gone.
  BakeAhead(HandIconKey(name), [name] { return gen::RenderHandIcon(name, kHandIconSize); });
  return true;
}

void RegisterStartResources() {
  RegisterPlayResources();
  RegisterHandResources();
  // One hand's path stands for the whole set, which the loop below registers in one go.
  if (Resources::Exists<Sprite>(HandIconPath("Hand01"))) return;
  for (const auto& name : gen::HandNames()) {
    const std::string path = HandIconPath(name);
    Resources::Register<Sprite>(path, [path, name] {
      // The float is ignored: the picture is kHandIconSize whatever is passed.
      return SpriteOf(path, [name](float) {
        return Baked(HandIconKey(name), [&] { return gen::RenderHandIcon(name, kHandIconSize); });
      });
    });
  }
}

std::shared_ptr<Sprite> MenuIcon(std::string_view name) {
  static const std::map<std::string_view, std::function<Image()>> makers = {
      {"Gear", [] { return gen::MakeGearIcon(); }},       {"Cross", [] { return gen::MakeCrossIcon(); }},
      {"Lock", [] { return gen::MakeLockIcon(); }},       {"Tick", [] { return gen::MakeTickIcon(); }},
      {"Trophy", [] { return gen::MakeTrophyIcon(); }},   {"Speaker", [] { return gen::MakeSpeakerIcon(); }},
      {"Note", [] { return gen::MakeNoteIcon(); }},       {"SwitchOn", [] { return gen::MakeSwitchFace(true); }},
      {"SwitchOff", [] { return gen::MakeSwitchFace(false); }},
  };
  // std::less<> lets find take the string_view without building a string. No lock guards the
  // cache, so calls must stay on one thread.
  static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto maker = makers.find(name);
  if (maker == makers.end()) return nullptr;
  // The closure holds its own key and maker, as it can outlive the view in name.
  auto sprite = SpriteOf("UI/" + std::string(name), [key = "ui-icon-" + std::string(name), make = maker->second](float) {
    return Baked(key, make);
  });
  cache.emplace(std::string(name), sprite);
  return sprite;
}

}  // namespace qh::content
