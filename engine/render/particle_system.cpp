/*
 * Runs particle emitters on the frame's delta time. Play only resets the cycle and marks a burst
 * as due; Simulate does the work, first ageing, moving and removing the particles already out,
 * then emitting new ones for the part of the cycle this step covers. New particles therefore first
 * move on the following step. The draw helpers compute fading and shrinking from a particle's age
 * without changing it.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace qh {
namespace {

// A value of 5 with a fraction of 0.3 gives 3.5 to 6.5.
float Jitter(float value, float fraction) {
  if (fraction <= 0.0f) return value;
  return value * (1.0f + Random::Effects().Range(-fraction, fraction));
}

// A direction within `halfAngle` of +Y, uniform over the cap of the sphere.
glm::vec3 ConeDirection(float halfAngleDeg) {
  // Equal slices of height on a sphere have equal area, so a uniform y spreads directions evenly;
  // a half angle of 30 degrees draws y from about 0.866 to 1.
  RandomSource& r = Random::Effects();
  const float cosMax = std::cos(glm::radians(std::clamp(halfAngleDeg, 0.0f, 180.0f)));
  const float y = r.Range(cosMax, 1.0f);
  const float phi = r.Range(0.0f, glm::two_pi<float>());
  const float s = std::sqrt(std::max(0.0f, 1.0f - y * y));
  return {s * std::cos(phi), y, s * std::sin(phi)};
}

}  // namespace

// Restarts the cycle but leaves particles from an earlier run alive.
void ParticleSystem::Play() {
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0.0f;
  emitCarry_ = 0.0f;
  // Emitted at the next step, so settings made right after AddComponent (which plays on
  // awake at once) still apply to the first burst.
  burstDue_ = true;
}

// Simulate moves particles whatever these flags say, which is how those already out finish their
// lives.
void ParticleSystem::Stop() {
  playing_ = false;
  emitting_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

bool ParticleSystem::isEmitting() const { return emitting_; }

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  const Transform& t = transform();
  const glm::vec3 origin = t.position();
  const glm::quat rot = t.rotation();
  RandomSource& r = Random::Effects();
  // Particles beyond maxParticles are dropped, not emitted later.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    const glm::vec3 dir = rot * ConeDirection(spreadAngle);
    p.position = origin + (shapeRadius > 0.0f ? dir * r.Range(0.0f, shapeRadius) : glm::vec3(0.0f));
    p.velocity = dir * std::max(0.0f, Jitter(startSpeed, speedJitter));
    // The floor keeps the lifetime above zero, because DrawColor and DrawSize divide by it.
    p.lifetime = std::max(0.01f, Jitter(startLifetime, lifetimeJitter));
    p.size = std::max(0.0f, Jitter(startSize, sizeJitter));
    p.color = palette.empty() ? startColor : palette[static_cast<size_t>(r.Range(0, static_cast<int>(palette.size())))];
    p.rotation = r.Range(0.0f, glm::two_pi<float>());
    p.spin = maxSpin > 0.0f ? r.Range(-maxSpin, maxSpin) : 0.0f;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  // Age and move what is already out.
  const glm::vec3 g(0.0f, -9.81f * gravityModifier, 0.0f);
  // Clamped at zero so that a long step with strong drag stops a particle instead of reversing it.
  const float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!emitting_) {
    if (particles_.empty()) playing_ = false;
    return;
  }
  const float before = cycleTime_;
  cycleTime_ += dt;
  const float cycle = std::max(duration, 1e-3f);
  if (burstDue_ && cycleTime_ >= startDelay) {
    burstDue_ = false;
    Emit(burstCount);
  }
  if (cycleTime_ >= startDelay && emissionRate > 0.0f) {
    // Only the part of the step inside the cycle emits: with a delay of 0.5, a step from 0.4 to
    // 0.6 at 50 per second counts 0.1 seconds and owes 5 particles.
    const float from = std::max(before, startDelay), to = std::min(cycleTime_, startDelay + cycle);
    if (to > from) {
      emitCarry_ += (to - from) * emissionRate;
      // A hair of slack so float steps that add up to a whole particle emit it.
      const int n = static_cast<int>(emitCarry_ + 1e-3f);
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
    }
  }
  if (cycleTime_ >= startDelay + cycle) {
    if (looping) {
      // The next cycle begins without the delay, carrying over the overshoot.
      cycleTime_ = startDelay + std::fmod(cycleTime_ - startDelay, cycle);
      Emit(burstCount);
    } else {
      emitting_ = false;
    }
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::DrawColor(const Particle& p) const {
  Color c = p.color;
  if (fadeOut) {
    // Alpha holds until 60% of the life; at 80% it is (1 - 0.8) / 0.4, or half.
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Hold, then fade over the last part of the life.
    c.a *= std::clamp((1.0f - t) / 0.4f, 0.0f, 1.0f);
  }
  return c;
}

float ParticleSystem::DrawSize(const Particle& p) const {
  if (!shrink) return p.size;
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  // The square makes shrinking start slowly: at half its life a particle keeps 75% of its size.
  return p.size * (1.0f - t * t);
}

void ParticleSystem::Dump(nlohmann::json& out) const {
  out["duration"] = duration;
  out["startLifetime"] = startLifetime;
  out["startDelay"] = startDelay;
  out["playing"] = playing_;
  out["particles"] = particleCount();
}

}  // namespace qh
