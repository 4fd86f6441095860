/*
 * Holds a fixed table of particle settings and looks them up by name. The table is built on the
 * first ask and not changed afterwards, so the references given out stay valid until the program
 * exits. A look and its toy version share lifetime, speed, size and burst count, so a change to
 * the motion of one belongs in both.
 */
#include "content/particle_presets.h"

#include <map>
#include <memory>
#include <string>

#include "content/gen/colour.h"
#include "content/gen/effects.h"
#include "engine/core/log.h"

namespace qh::content {
namespace {

using Presets = std::map<std::string, ParticleSettings, std::less<>>;

// A row names only the fields it sets, and the rest keep the defaults of ParticleSettings;
// BloodDrops, for one, leaves drag and shape alone.
Presets MakePresets() {
  using gen::Rgb;
  // Held by shared pointer, so copies of the Sparks row use this one texture. The maker ignores
  // its scale argument: the spark is the same for any screen.
  const auto spark = std::make_shared<Texture>("Spark", [](float) { return gen::MakeSparkTexture(); });
  // Fields in declaration order, as designated initializers need them.
  return {
      {"Sparks",
       {.duration = 0.1f, .startLifetime = 0.32f, .startSpeed = 1.6f, .startSize = 0.022f,
        .startColor = Color{1.0f, 0.88f, 0.55f, 1.0f}, .burstCount = 48, .gravityModifier = 0.35f, .drag = 1.5f,
        .spreadAngle = 75.0f, .shapeRadius = 0.05f, .additive = true, .texture = spark}},
      // Child mode: coloured paper squares instead of hot metal.
      {"ToySparks",
       {.duration = 0.1f, .startLifetime = 0.32f, .startSpeed = 1.6f, .startSize = 0.022f,
        .palette = {Rgb(0xFFD23F), Rgb(0x3BCEAC), Rgb(0xEE4266), Rgb(0x7D5BFF)}, .burstCount = 48,
        .gravityModifier = 0.35f, .drag = 1.5f, .spreadAngle = 75.0f, .shapeRadius = 0.05f, .maxSpin = 8.0f,
        .shape = ParticleShape::Square}},
      {"BloodDrops",
       {.duration = 0.1f, .startLifetime = 0.5f, .startSpeed = 0.9f, .startSize = 0.014f, .startColor = Rgb(0x8E0F14),
        .burstCount = 18, .gravityModifier = 0.6f, .spreadAngle = 50.0f}},
      {"ToyBloodDrops",
       {.duration = 0.1f, .startLifetime = 0.5f, .startSpeed = 0.9f, .startSize = 0.014f, .startColor = Rgb(0xFF6FA0),
        .burstCount = 18, .gravityModifier = 0.6f, .spreadAngle = 50.0f}},
      // Fills the whole view and drifts down slowly around the card.
      {"Confetti",
       {.duration = 0.3f, .startLifetime = 2.8f, .startSpeed = 1.0f, .startSize = 0.024f,
        .palette = {Color{1.0f, 0.3f, 0.3f, 1.0f}, Color{1.0f, 0.85f, 0.2f, 1.0f}, Color{0.3f, 0.8f, 0.4f, 1.0f},
                    Color{0.3f, 0.6f, 1.0f, 1.0f}, Color{0.9f, 0.4f, 0.9f, 1.0f}},
        .burstCount = 200, .gravityModifier = 0.06f, .drag = 1.4f, .spreadAngle = 180.0f, .shapeRadius = 0.05f,
        .maxSpin = 8.0f, .shrink = false, .shape = ParticleShape::Square}},
      {"ConfettiGlow",
       {.duration = 0.2f, .startLifetime = 0.7f, .startSpeed = 0.6f, .startSize = 0.05f,
        .startColor = Color{1.0f, 0.9f, 0.6f, 1.0f}, .burstCount = 24, .spreadAngle = 180.0f, .additive = true}},
  };
}

}  // namespace

const ParticleSettings& ParticlePreset(std::string_view name) {
  static const Presets presets = MakePresets();
  // The map's std::less<> lets it search by string_view without building a string.
  if (auto it = presets.find(name); it != presets.end()) return it->second;
  Debug::LogError("No particle look named \"" + std::string(name) + "\"");
  // Static because a reference to it is returned; all unknown names share this one object.
  static const ParticleSettings defaults;
  return defaults;
}

}  // namespace qh::content
