// The effect templates find their particle looks by name, in both modes.
#include <gtest/gtest.h>

#include "content/actors/actor_templates.h"
#include "content/particle_presets.h"
#include "content/play_resources.h"
#include "engine/core/prefab.h"
#include "engine/render/particle_system.h"
#include "engine_fixture.h"

namespace qh::content {
namespace {

using EffectsTest = test::EngineTest;

// A burst count equal to the one in a fresh ParticleSettings is taken as a failed lookup, so each
// effect's own look has to differ from the default in that field.
TEST_F(EffectsTest, EveryEffectFindsItsParticleLook) {
  const Prefab effects[] = {SparksTemplate(false), SparksTemplate(true), BloodPoolTemplate(false),
                            BloodPoolTemplate(true), CongratulationTemplate()};
  const ParticleSettings defaults;
  for (const Prefab& effect : effects) {
    GameObject* copy = Instantiate(effect);
    SCOPED_TRACE(copy->name);
    auto* ps = copy->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->burstCount, defaults.burstCount) << "the engine's default look, not the effect's own";
  }
  // Checked once after the loop, because the log covers all five instantiations together.
  EXPECT_FALSE(LoggedContaining("No particle look"));
}

// An unknown name still yields a look that can be read, here with the default burst count, and the
// log line tells which name was missed.
TEST_F(EffectsTest, AnUnknownLookIsLoggedAndGivesTheDefaults) {
  const ParticleSettings& look = ParticlePreset("Fireworks");
  EXPECT_EQ(look.burstCount, ParticleSettings{}.burstCount);
  EXPECT_TRUE(Logged("Error: No particle look named \"Fireworks\""));
}

}  // namespace
}  // namespace qh::content
