#pragma once
// Sparks, blood and confetti: camera-facing particles emitted from the object's position.
// A cycle lasts `duration` seconds after `startDelay`: `burstCount` particles come out at
// its start and `emissionRate` per second during it; a looping system starts the next
// cycle at once. Particles live in world space, so moving the emitter leaves a trail.
// Cosmetic only: all randomness comes from Random::Effects().
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/color.h"
#include "engine/image/texture.h"

namespace qh {

enum class ParticleShape { Circle, Square };

// Everything that says how a system looks and moves, apart from its running state, so a
// look can be written once (with designated initializers) and applied by name.
struct ParticleSettings {
  float duration = 1.0f;
  bool looping = false;
  bool playOnAwake = true;
  float startDelay = 0.0f;
  float startLifetime = 1.0f;
  float startSpeed = 5.0f;
  float startSize = 0.2f;
  Color startColor = Colors::White;
  // When not empty, each particle picks one of these instead of startColor (confetti).
  std::vector<Color> palette{};
  // Each start value varies by up to this fraction either way.
  float lifetimeJitter = 0.2f;
  float speedJitter = 0.3f;
  float sizeJitter = 0.3f;
  int burstCount = 20;
  float emissionRate = 0.0f;  // particles per second while a cycle runs
  int maxParticles = 1000;
  float gravityModifier = 0.0f;  // multiples of 9.81 downwards (world -Y)
  float drag = 0.0f;             // fraction of speed lost per second
  // Particles leave along the object's local +Y, spread over a cone of this half angle
  // (degrees; 180 sends them every way) from a sphere of this radius.
  float spreadAngle = 30.0f;
  float shapeRadius = 0.0f;
  float maxSpin = 0.0f;  // radians per second, random either way
  bool shrink = true;    // size falls to nothing over a particle's life
  bool fadeOut = true;   // alpha falls to nothing over a particle's life
  bool additive = false; // glows (sparks)
  ParticleShape shape = ParticleShape::Circle;
  std::shared_ptr<Texture> texture{};  // null: the built-in soft dot or square
};

class ParticleSystem : public Behaviour, public ParticleSettings {
  QH_TYPE(ParticleSystem)
 public:
  struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    Color color = Colors::White;
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
    float rotation = 0.0f;  // radians, in the screen plane
    float spin = 0.0f;      // radians per second
  };

  void Apply(const ParticleSettings& settings) { static_cast<ParticleSettings&>(*this) = settings; }

  void Play();
  // Stops emitting; particles already out live on.
  void Stop();
  void Clear();
  bool isPlaying() const { return playing_; }
  bool isEmitting() const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Colour and size of a particle as drawn now (fades and shrinks applied).
  Color DrawColor(const Particle& p) const;
  float DrawSize(const Particle& p) const;

  // Advances the system; Update calls it with the frame's delta.
  void Simulate(float dt);

  void OnEnable() override;
  void Update() override;
  void Dump(nlohmann::json& out) const override;

 private:
  void Emit(int count);

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool burstDue_ = false;
  float cycleTime_ = 0.0f;  // seconds since Play, delay included
  float emitCarry_ = 0.0f;  // fractional particles owed to emissionRate
};

}  // namespace qh
