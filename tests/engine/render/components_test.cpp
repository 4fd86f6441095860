// Render components' logic, headless: particles' timing, camera projection, shadow
// footprints, the letterbox mapping, renderer colours and what --dump shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/screen.h"
#include "engine/ui/viewport.h"

namespace qh::test {
namespace {

// Runs the engine's frame loop without a window. Each frame advances time by the 0.01 s given to
// platform_, so Run(20) stands for 0.2 s, and the times in the tests are counted that way.
class Headless : public ::testing::Test {
 protected:
  // The world is shared by the whole process, so objects left in it would be updated by the next
  // test's frames.
  void TearDown() override { World::Get().Reset(); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) FrameLoop::RunFrame(platform_);
  }
  ParticleSystem* NewSystem() {
    auto* ps = CreateGameObject("Fx")->AddComponent<ParticleSystem>();
    // Without jitter, particles born together also die together, which lets the tests expect exact
    // counts.
    ps->lifetimeJitter = 0.0f;
    return ps;
  }
  HeadlessPlatform platform_{0.01};
};

TEST_F(Headless, ParticleCyclesFollowDelayDurationAndLifetime) {
  // With these settings the burst comes at 0.25 s, its particles die at 0.55 s and the cycle ends
  // at 0.75 s. The checks at 0.2, 0.3, 0.6 and 0.8 s keep 0.05 s away from those moments, so
  // rounding of the summed frame times cannot tip them.
  ParticleSystem* ps = NewSystem();  // plays on awake; settings made now still count
  ps->startDelay = 0.25f;
  ps->duration = 0.5f;
  ps->startLifetime = 0.3f;
  ps->burstCount = 12;
  EXPECT_TRUE(ps->isPlaying());
  Run(20);  // 0.2 s: still waiting out the delay
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
  Run(10);  // 0.3 s
  EXPECT_EQ(ps->particleCount(), 12);
  Run(30);  // 0.6 s: the burst has lived its 0.3 s
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying()) << "the cycle runs until delay + duration";
  Run(20);  // 0.8 s
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
}

TEST_F(Headless, LoopingBurstsRepeatEachDurationAndStopLetsParticlesLive) {
  ParticleSystem* ps = NewSystem();
  ps->looping = true;
  ps->duration = 0.2f;
  // Longer than the three cycles watched here, so counts add up to 5, 10 and 15 at 0.01, 0.21 and
  // 0.41 s. The last burst, born near 0.4 s, is gone by about 1.4 s, before the final check at
  // 1.61 s.
  ps->startLifetime = 1.0f;
  ps->burstCount = 5;
  Run(1);
  EXPECT_EQ(ps->particleCount(), 5);
  Run(20);  // 0.21 s: the second cycle's burst
  EXPECT_EQ(ps->particleCount(), 10);
  Run(20);
  EXPECT_EQ(ps->particleCount(), 15);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  Run(20);
  EXPECT_EQ(ps->particleCount(), 15) << "no new bursts, old particles live on";
  Run(100);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Headless, EmissionRateAndMaxParticles) {
  struct Case {
    float rate;
    int max;
    int expected;
  };
  // A rate of 50 per second over 0.5 s gives 25 particles; the second case caps the same stream at
  // 10, and a rate of 0 gives none.
  for (const Case& c : {Case{50.0f, 1000, 25}, Case{50.0f, 10, 10}, Case{0.0f, 1000, 0}}) {
    SCOPED_TRACE(c.rate);
    ParticleSystem* ps = NewSystem();
    // Turns the burst off so that the count comes from the rate alone.
    ps->burstCount = 0;
    ps->emissionRate = c.rate;
    ps->maxParticles = c.max;
    ps->duration = 0.5f;
    ps->startLifetime = 5.0f;
    // 0.7 s is past the end of the 0.5 s cycle but far short of the 5 s lifetime, so the count is
    // the full output of one cycle.
    Run(70);
    EXPECT_EQ(ps->particleCount(), c.expected);
    // Clears this case's system before the next one is made; TearDown() runs only once, after the
    // last case.
    World::Get().Reset();
  }
}

TEST_F(Headless, ParticlesFallUnderGravityAndFadeAndShrink) {
  ParticleSystem* ps = NewSystem();
  ps->burstCount = 1;
  // No starting speed and no speed jitter: any movement left comes from gravity.
  ps->startSpeed = 0.0f;
  ps->speedJitter = 0.0f;
  ps->gravityModifier = 1.0f;
  ps->startLifetime = 1.0f;
  ps->sizeJitter = 0.0f;
  Run(1);
  ASSERT_EQ(ps->particleCount(), 1);
  // Taken as a copy, since later frames move and age the particle in the system's own list.
  const auto first = ps->particles()[0];
  Run(50);
  const auto& p = ps->particles()[0];
  // Free fall for 0.5 s covers 0.5 * 9.81 * 0.25, about 1.23 units. The factor 0.9 lowers the
  // bound to about 1.10, leaving room for the error of moving in frame steps.
  EXPECT_LT(p.position.y, first.position.y - 0.5f * 9.81f * 0.5f * 0.5f * 0.9f);
  EXPECT_LT(ps->DrawSize(p), ps->DrawSize(first));
  EXPECT_EQ(ps->DrawColor(p).a, 1.0f) << "full colour for most of the life";
  Run(30);
  EXPECT_LT(ps->DrawColor(ps->particles()[0]).a, 0.6f) << "then fading out";
}

TEST_F(Headless, ParticlesDrawOnlyFromTheEffectsRandomSource) {
  Random::SeedAll(7);
  // The seed 0 does not matter, as the next line overwrites the source with a copy of the play
  // source's current state.
  RandomSource reference(0);
  reference = Random::Play();
  ParticleSystem* ps = NewSystem();
  // A large burst with a palette and spin makes the system take many random choices. If one of
  // them came from the play source, that source would have moved on and its next number would
  // differ from the copy's.
  ps->burstCount = 100;
  ps->palette = {Colors::White, Colors::Black};
  ps->maxSpin = 3.0f;
  Run(10);
  EXPECT_EQ(Random::Play().NextU32(), reference.NextU32());
}

TEST_F(Headless, ParticleDumpShowsTiming) {
  ParticleSystem* ps = NewSystem();
  // These three values have exact binary forms, so they compare equal even after being widened to
  // double in the JSON.
  ps->duration = 2.0f;
  ps->startLifetime = 0.75f;
  ps->startDelay = 0.5f;
  nlohmann::json j;
  ps->Dump(j);
  EXPECT_EQ(j["duration"], 2.0f);
  EXPECT_EQ(j["startLifetime"], 0.75f);
  EXPECT_EQ(j["startDelay"], 0.5f);
}

// Right-handed: looking along +Z with +Y up, world +X is on the screen's left (as in the
// art's previews); a mirrored view would show flags and banknotes back to front.
TEST_F(Headless, CameraLooksAlongPlusZAndSeesARightHandedWorld) {
  GameObject* o = CreateGameObject("Camera");
  o->transform.localPosition = {1.0f, 2.0f, -5.0f};
  auto* cam = o->AddComponent<Camera>();
  struct Case {
    glm::vec3 world;
    float dx, dy;  // expected sign of the offset from the centre on screen (y down)
  };
  // The camera stands at (1, 2, -5), so the first point is straight ahead. One unit towards +X
  // goes left (-1), one unit up goes to a smaller y (-1), and the point one unit down and towards
  // -X lands right and below (1, 1). Every point has z = 0, hence the depth of 5.
  const Case cases[] = {{{1, 2, 0}, 0, 0}, {{2, 2, 0}, -1, 0}, {{1, 3, 0}, 0, -1}, {{0, 1, 0}, 1, 1}};
  for (const Case& c : cases) {
    const glm::vec3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.z, 5.0f, 1e-4f);
    // Offsets under 0.001 count as zero, so rounding at the exact centre is not read as a
    // direction.
    auto sign = [](float v) { return std::abs(v) < 1e-3f ? 0.0f : (v > 0 ? 1.0f : -1.0f); };
    // 270 and 480 are the centre of the 540 x 960 design screen.
    EXPECT_EQ(sign(s.x - 270.0f), c.dx) << c.world.x << "," << c.world.y;
    EXPECT_EQ(sign(s.y - 480.0f), c.dy) << c.world.x << "," << c.world.y;
    // The ray through the screen point passes back through the world point.
    const Ray r = cam->ScreenPointToRay({s.x, s.y});
    // The dot product finds the point on the ray nearest to the world point, which holds only for
    // a direction of unit length. What remains is the distance by which the ray misses.
    const float t = glm::dot(c.world - r.origin, r.direction);
    EXPECT_LT(glm::length(r.origin + r.direction * t - c.world), 1e-3f);
  }
  EXPECT_EQ(Camera::main(), cam);
  cam->enabled = false;
  // A disabled camera is not offered as the main one, and with no other camera the answer is null,
  // which callers have to expect.
  EXPECT_EQ(Camera::main(), nullptr);
}

// On a taller screen the design screen's picture stays whole and unscaled, its top row at
// the safe area's top (as far as the extra height allows); the rest of the height shows
// more of the world above and below it. Perspective and orthographic alike.
TEST_F(Headless, ATallerScreenShowsTheDesignPictureWholeWithMoreAboveAndBelow) {
  GameObject* o = CreateGameObject("Camera");
  o->transform.localPosition = {0.0f, 1.0f, -4.0f};
  auto* cam = o->AddComponent<Camera>();
  // Points off the centre and at different depths, so a change of scale or field of view would
  // show, not just a shift.
  const glm::vec3 points[] = {{0, 1, 0}, {0.9f, 2.6f, 0}, {-0.8f, -0.5f, 1}, {0.3f, 0.2f, 3}};
  struct Case {
    const char* what;
    glm::vec2 size;
    UIRect safe;
    float down;  // how far the design picture moves down
  };
  // The shift is the top inset, limited by the height beyond 960. At 1170 there are 210 to spare,
  // so the notch's 65 fits; at 1000 there are only 40, so the picture moves by 40.
  const Case cases[] = {
      {"taller, no insets", {540, 1170}, {0, 0, 540, 1170}, 0},
      {"taller, a notch", {540, 1170}, {0, 65, 540, 1058}, 65},
      {"a notch deeper than the extra height", {540, 1000}, {0, 65, 540, 900}, 40},
  };
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    for (const Case& c : cases) {
      // The screen size is shared state left over from the previous case; without the reset, the
      // reference points would be projected on that taller screen.
      Screen::Reset();
      std::vector<glm::vec3> design;
      for (const glm::vec3& p : points) design.push_back(cam->WorldToScreenPoint(p));
      Screen::Set(c.size, c.safe);
      for (size_t i = 0; i < design.size(); ++i) {
        const glm::vec3 s = cam->WorldToScreenPoint(points[i]);
        EXPECT_NEAR(s.x, design[i].x, 1e-2f) << c.what << (ortho ? " (ortho)" : "");
        EXPECT_NEAR(s.y, design[i].y + c.down, 1e-2f) << c.what << (ortho ? " (ortho)" : "");
        const Ray r = cam->ScreenPointToRay({s.x, s.y});
        const float t = glm::dot(points[i] - r.origin, r.direction);
        EXPECT_LT(glm::length(r.origin + r.direction * t - points[i]), 1e-3f) << c.what;
      }
    }
  }
  // TearDown() resets the world but not the screen, so the size is put back here for the tests
  // that follow.
  Screen::Reset();
}

TEST(BlobShadowFootprint, FadesAndSpreadsWithHeight) {
  // Starting values that the first height is sure to beat: alpha begins below 2 and the size above
  // 0. After that each height is compared with the one before.
  float lastAlpha = 2.0f, lastSize = 0.0f;
  for (float h : {0.0f, 0.5f, 1.5f, 3.0f}) {
    const auto f = BlobShadow::Compute({1, h, 2}, h, {0.5f, 0}, {0, 0.5f}, 0.6f, 4.0f, 0.25f, 0.0f);
    EXPECT_LT(f.alpha, lastAlpha);
    EXPECT_GT(f.axisX.x, lastSize);
    EXPECT_EQ(f.centre, glm::vec3(1, 0, 2)) << "on the plane under the object";
    lastAlpha = f.alpha;
    lastSize = f.axisX.x;
  }
  // Alpha is the full 0.6 on the ground and reaches 0 at height 4. The last check, at 9, makes
  // sure it stays at 0 and does not go negative.
  EXPECT_FLOAT_EQ(BlobShadow::Compute({}, 0.0f, {1, 0}, {0, 1}, 0.6f, 4.0f, 0.25f, 0.0f).alpha, 0.6f);
  EXPECT_EQ(BlobShadow::Compute({}, 4.0f, {1, 0}, {0, 1}, 0.6f, 4.0f, 0.25f, 0.0f).alpha, 0.0f);
  EXPECT_EQ(BlobShadow::Compute({}, 9.0f, {1, 0}, {0, 1}, 0.6f, 4.0f, 0.25f, 0.0f).alpha, 0.0f);
}

TEST(ViewportFit, FillsTallScreensLetterboxesOthersAndKeepsTheSafeAreaClear) {
  struct Case {
    const char* what;
    int w, h;
    Insets insets;  // frame-buffer pixels: top, right, bottom, left
    int x, y, width, height;
    glm::vec2 reference;
    UIRect safe;
  };
  const float phone = 540.0f * 2532.0f / 1170.0f;  // 390x844 at pixel ratio 3
  // Frame-buffer pixels per reference unit on this phone, about 2.17; it turns the insets in the
  // table into reference units, such as 141 pixels into about 65.
  const float k = 1170.0f / 540.0f;
  // The reference width stays 540 while its height runs from 960 to 1280; beyond that, bars fill
  // the rest. Held sideways, 1170 rows give a width of 1170 * 540 / 960 = 658 pixels, and (2532 -
  // 658) / 2 = 937 for each bar, wider than the 141 pixel insets. In the last case the left bar is
  // 30 wide and the inset 50, so 20 cut into the safe area and leave 520.
  const Case cases[] = {
      {"the design screen", 540, 960, {}, 0, 0, 540, 960, {540, 960}, {0, 0, 540, 960}},
      {"high density: twice the pixels", 1080, 1920, {}, 0, 0, 1080, 1920, {540, 960}, {0, 0, 540, 960}},
      {"wide: bars left and right", 1080, 960, {}, 270, 0, 540, 960, {540, 960}, {0, 0, 540, 960}},
      {"tall: filled, the screen taller", 540, 1200, {}, 0, 0, 540, 1200, {540, 1200}, {0, 0, 540, 1200}},
      {"a tall phone", 1170, 2532, {}, 0, 0, 1170, 2532, {540, phone}, {0, 0, 540, phone}},
      {"a tall phone's notch and home bar", 1170, 2532, {141, 0, 102, 0}, 0, 0, 1170, 2532, {540, phone},
       {0, 141 / k, 540, phone - 243 / k}},
      {"taller than any phone: bars above and below", 540, 1600, {}, 0, 160, 540, 1280, {540, 1280},
       {0, 0, 540, 1280}},
      {"a phone held sideways: the bars keep the notch clear", 2532, 1170, {0, 141, 63, 141}, 937, 0, 658, 1170,
       {540, 960}, {0, 0, 540, 960 - (63 - 0) * 960.0f / 1170}},
      {"an inset past the bar", 600, 960, {0, 0, 0, 50}, 30, 0, 540, 960, {540, 960}, {20, 0, 520, 960}},
  };
  for (const Case& c : cases) {
    const Viewport v = Viewport::Fit(c.w, c.h, c.insets);
    EXPECT_EQ(v.x, c.x) << c.what;
    EXPECT_EQ(v.y, c.y) << c.what;
    EXPECT_EQ(v.width, c.width) << c.what;
    EXPECT_EQ(v.height, c.height) << c.what;
    EXPECT_NEAR(v.reference.x, c.reference.x, 1e-2f) << c.what;
    EXPECT_NEAR(v.reference.y, c.reference.y, 1e-2f) << c.what;
    // The wider tolerance allows for a picture rounded to whole pixels, such as 658 in place of
    // 658.125.
    EXPECT_NEAR(v.safeArea.x, c.safe.x, 0.1f) << c.what;
    EXPECT_NEAR(v.safeArea.y, c.safe.y, 0.1f) << c.what;
    EXPECT_NEAR(v.safeArea.width, c.safe.width, 0.1f) << c.what;
    EXPECT_NEAR(v.safeArea.height, c.safe.height, 0.1f) << c.what;
    // The two conversions must undo each other, whatever the bars and the scale are.
    const glm::vec2 back = v.ToReference(v.ToFramebuffer({100.0f, 700.0f}));
    EXPECT_NEAR(back.x, 100.0f, 1e-3f) << c.what;
    EXPECT_NEAR(back.y, 700.0f, 1e-3f) << c.what;
  }
  EXPECT_FLOAT_EQ(Viewport::Fit(1080, 1920).scale(), 2.0f);
}

TEST_F(Headless, RendererColourOverridesWithoutTouchingTheMaterialAndDumps) {
  auto mat = std::make_shared<Material>("Desk", Color{0.5f, 0.4f, 0.3f, 1.0f},
                                        std::make_shared<Texture>("Desk_Walnut", Image(2, 2)));
  auto* a = CreateGameObject("A")->AddComponent<MeshRenderer>(std::make_shared<Mesh>("quad", MeshData{}), mat);
  // Shares the material with the first renderer, so a colour written into the material would show
  // up here. It has no mesh, which makes Dump() handle that as well.
  auto* b = CreateGameObject("B")->AddComponent<MeshRenderer>(nullptr, mat);
  a->SetAnimatedColor({1, 0, 0, 0.5f});
  EXPECT_EQ(a->GetAnimatedColor(), Color(1, 0, 0, 0.5f));
  EXPECT_EQ(b->color(), mat->color);
  // The material itself is opaque; the animated alpha of 0.5 alone moves this renderer to the
  // transparent ones.
  EXPECT_TRUE(a->drawsTransparent()) << "faded below opaque";
  EXPECT_FALSE(b->drawsTransparent());

  // Swapped after both renderers were made: the dump must name the texture the material holds now,
  // not the one it had at creation.
  mat->mainTexture = std::make_shared<Texture>("Desk_Marble", Image(2, 2));
  nlohmann::json j;
  b->Dump(j);
  EXPECT_EQ(j["texture"], "Desk_Marble");
  EXPECT_EQ(j["material"], "Desk");
  EXPECT_EQ(j["mesh"], "");
}

}  // namespace
}  // namespace qh::test
