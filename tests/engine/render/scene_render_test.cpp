// The 3D pass through the real renderer: light, textures, shadows, blending, visibility,
// particles and cameras, checked at chosen pixels.
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/blob_shadow.h"
#include "engine/render/particle_system.h"
#include "tests/engine/render/render_fixture.h"

namespace qh::test {
namespace {

glm::quat Euler(float x, float y, float z) { return glm::quat(glm::radians(glm::vec3(x, y, z))); }

TEST_F(RenderTest, LitFaceIsBrighterThanTheFaceTurnedFromTheLight) {
  struct Case {
    const char* name;
    glm::vec3 lightEuler;  // the light travels along its +Z
    bool topLit;
  };
  const Case cases[] = {{"light from above", {90, 0, 0}, true}, {"light from the camera's side", {0, 0, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().Reset();
    RenderSettings::ambientLight = {0.25f, 0.25f, 0.25f, 1.0f};
    GameObject* camObj = CreateGameObject("Camera");
    camObj->transform.localPosition = {0.0f, 6.0f, -8.0f};
    camObj->transform.localRotation = Euler(36.87f, 0, 0);
    auto* cam = camObj->AddComponent<Camera>();
    GameObject* lightObj = CreateGameObject("Light");
    lightObj->transform.localRotation = Euler(c.lightEuler.x, c.lightEuler.y, c.lightEuler.z);
    auto* light = lightObj->AddComponent<Light>();
    light->color = Colors::White;
    GameObject* box = CreateGameObject("Box");
    box->AddComponent<MeshRenderer>(std::make_shared<Mesh>("cube", CubeData(0.8f)), std::make_shared<Material>("white"));

    const Image img = Frame();
    const glm::ivec2 top = ScreenOf(*cam, {0.0f, 0.8f, 0.0f});
    const glm::ivec2 front = ScreenOf(*cam, {0.0f, 0.0f, -0.8f});
    const int topLuma = PixelAt(img, top.x, top.y).luma(), frontLuma = PixelAt(img, front.x, front.y).luma();
    if (c.topLit) {
      EXPECT_GT(topLuma, frontLuma + 60);
    } else {
      EXPECT_GT(frontLuma, topLuma + 60);
    }
    // Ambient alone still shows the shaded face, well above the black background.
    EXPECT_GT(std::min(topLuma, frontLuma), 30);
  }
}

// A ball of rings and slices, normals pointing out from its centre.
MeshData BallData(float radius, int rings, int slices) {
  MeshData m;
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= slices; ++j) {
      const float a = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
      const float b = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(slices);
      const glm::vec3 n(std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b));
      m.positions.push_back(n * radius);
      m.normals.push_back(n);
    }
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < slices; ++j) {
      const auto v = [&](int r, int s) { return static_cast<std::uint32_t>(r * (slices + 1) + s); };
      m.indices.insert(m.indices.end(), {v(i, j), v(i, j + 1), v(i + 1, j), v(i + 1, j), v(i, j + 1), v(i + 1, j + 1)});
    }
  return m;
}

TEST_F(RenderTest, AFineSoftSheenedBallLooksTheSameLitAtItsVerticesAsAtItsPixels) {
  // The same ball and light each time; only the material decides where it is lit: a
  // double-sided one always at its pixels.
  const auto frameOf = [&](bool doubleSided) {
    World::Get().Reset();
    RenderSettings::ambientLight = {0.25f, 0.25f, 0.25f, 1.0f};
    GameObject* camObj = CreateGameObject("Camera");
    camObj->transform.localPosition = {0.0f, 0.0f, -3.0f};
    camObj->AddComponent<Camera>();
    GameObject* lightObj = CreateGameObject("Light");
    lightObj->transform.localRotation = Euler(45, 30, 0);
    lightObj->AddComponent<Light>()->color = Colors::White;
    auto material = std::make_shared<Material>("skin");
    material->specular = 0.15f;
    material->shininess = 18.0f;
    material->doubleSided = doubleSided;
    GameObject* ball = CreateGameObject("Ball");
    ball->transform.localRotation = Euler(0, 70, 40);  // its normals turn with it
    ball->AddComponent<MeshRenderer>(std::make_shared<Mesh>("ball", BallData(1.0f, 24, 32)), material);
    return Frame();
  };
  const Image byPixel = frameOf(true), byVertex = frameOf(false);
  const int background = PixelAt(byPixel, 0, 0).luma();
  int differ = 0, lit = 0, dark = 255, bright = 0;
  for (int y = 0; y < byPixel.height; y += 3)
    for (int x = 0; x < byPixel.width; x += 3) {
      const int a = PixelAt(byPixel, x, y).luma(), b = PixelAt(byVertex, x, y).luma();
      if (a != background) {
        ++lit;
        dark = std::min(dark, a);
        bright = std::max(bright, a);
      }
      if (std::abs(a - b) > 6) ++differ;
    }
  EXPECT_GT(lit, 1000) << "the ball fills much of the frame";
  EXPECT_GT(bright, dark + 100) << "lit on one side, in shade on the other";
  EXPECT_LT(differ, lit / 50) << "no more than the odd pixel about the highlight tells the two apart";
}

TEST_F(RenderTest, MainTextureSwapsAndReuploadsAtRunTime) {
  AddCamera();
  MeshRenderer* panel = AddPanel("Panel", {0, 0, 0}, 1.0f, Colors::White);
  auto red = SolidTexture("red", 255, 0, 0), blue = SolidTexture("blue", 0, 0, 255);
  panel->material->mainTexture = red;
  Rgb p = PixelAt(Frame(), 270, 480);
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.b, 40);

  panel->material->mainTexture = blue;
  p = PixelAt(Frame(), 270, 480);
  EXPECT_LT(p.r, 40);
  EXPECT_GT(p.b, 200);

  // New pixels in the same texture object show on the next frame.
  blue->SetImage(SolidTexture("green", 0, 255, 0)->image());
  p = PixelAt(Frame(), 270, 480);
  EXPECT_GT(p.g, 200);
  EXPECT_LT(p.b, 40);

  // The renderer's own colour tints the texture without touching the shared material.
  panel->SetAnimatedColor({1.0f, 0.0f, 0.0f, 1.0f});
  p = PixelAt(Frame(), 270, 480);
  EXPECT_LT(p.g, 40);
  EXPECT_EQ(panel->material->color, Colors::White);
}

// A texture made on demand is made once, when first drawn, for the frame's scale; after
// Unload it is made again the next time it shows. A plain texture ignores Unload.
TEST_F(RenderTest, OnDemandTexturesAreMadeWhenDrawnAndAgainAfterUnload) {
  AddCamera();
  MeshRenderer* panel = AddPanel("Panel", {0, 0, 0}, 1.0f, Colors::White);
  std::vector<float> scales;
  auto lazy = std::make_shared<Texture>("lazy", [&scales](float scale) {
    scales.push_back(scale);
    return SolidTexture("cyan", 0, 255, 255)->image();
  });
  EXPECT_FALSE(lazy->made());
  panel->material->mainTexture = lazy;
  Rgb p = PixelAt(Frame(), 270, 480);
  EXPECT_GT(p.g, 200);
  EXPECT_LT(p.r, 40);
  Frame();
  ASSERT_EQ(scales.size(), 1u) << "made once, not every frame";
  EXPECT_FLOAT_EQ(scales[0], window_->viewport().scale());
  EXPECT_TRUE(lazy->made());

  lazy->Unload();
  EXPECT_FALSE(lazy->made());
  EXPECT_TRUE(lazy->image().empty());
  p = PixelAt(Frame(), 270, 480);
  EXPECT_GT(p.b, 200);
  EXPECT_EQ(scales.size(), 2u);

  auto plain = SolidTexture("red", 255, 0, 0);
  plain->Unload();
  EXPECT_TRUE(plain->made());
  panel->material->mainTexture = plain;
  EXPECT_GT(PixelAt(Frame(), 270, 480).r, 200);
}

// A picture on the desk reads as drawn from the player's seat (+Z, looking towards -Z):
// its top row at the far edge, its left column on the left. A mirrored view or rows
// flipped on upload would put the quadrants elsewhere.
TEST_F(RenderTest, DeskPictureReadsUprightAndUnmirroredFromTheSeat) {
  Image pic(2, 2);
  const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};  // TL TR BL BR
  for (int i = 0; i < 4; ++i) {
    std::uint8_t* p = pic.at(i % 2, i / 2);
    p[0] = colours[i][0];
    p[1] = colours[i][1];
    p[2] = colours[i][2];
    p[3] = 255;
  }
  MeshData quad;  // u along +x, v along +z, as the generators lay out desk pictures
  const glm::vec3 corners[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  for (const glm::vec3& c : corners) {
    quad.positions.push_back(c);
    quad.normals.push_back({0, 1, 0});
    quad.uvs.push_back({c.x * 0.5f + 0.5f, c.z * 0.5f + 0.5f});
  }
  quad.indices = {0, 2, 1, 0, 3, 2};  // counter-clockwise seen from above
  auto mat = std::make_shared<Material>("Note", Colors::White, std::make_shared<Texture>("quadrants", std::move(pic)));
  mat->unlit = true;
  CreateGameObject("Note")->AddComponent<MeshRenderer>(std::make_shared<Mesh>("quad", std::move(quad)), mat);
  GameObject* camObj = CreateGameObject("Camera");
  camObj->transform.localPosition = {0.0f, 4.0f, 3.0f};
  camObj->transform.localRotation =
      glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(53.13f), glm::vec3(1, 0, 0));
  auto* cam = camObj->AddComponent<Camera>();
  const Image img = Frame();
  struct Probe {
    glm::vec3 world;
    int colour;
    const char* where;
  };
  const Probe probes[] = {{{-0.5f, 0, -0.5f}, 0, "far left: top-left red"},
                          {{0.5f, 0, -0.5f}, 1, "far right: top-right green"},
                          {{-0.5f, 0, 0.5f}, 2, "near left: bottom-left blue"},
                          {{0.5f, 0, 0.5f}, 3, "near right: bottom-right white"}};
  for (const Probe& p : probes) {
    const glm::ivec2 at = ScreenOf(*cam, p.world);
    const Rgb c = PixelAt(img, at.x, at.y);
    EXPECT_NEAR(c.r, colours[p.colour][0], 40) << p.where;
    EXPECT_NEAR(c.g, colours[p.colour][1], 40) << p.where;
    EXPECT_NEAR(c.b, colours[p.colour][2], 40) << p.where;
  }
  // And the far edge is higher on the screen, world +x to the right from this seat.
  EXPECT_LT(ScreenOf(*cam, {0, 0, -1}).y, ScreenOf(*cam, {0, 0, 1}).y);
  EXPECT_GT(ScreenOf(*cam, {1, 0, 0}).x, ScreenOf(*cam, {-1, 0, 0}).x);
}

TEST_F(RenderTest, BlobShadowDarkensTheDeskLessAsItsObjectRises) {
  RenderSettings::ambientLight = {0.3f, 0.3f, 0.3f, 1.0f};
  GameObject* camObj = CreateGameObject("Camera");
  camObj->transform.localPosition = {0.0f, 10.0f, 0.0f};
  camObj->transform.localRotation = Euler(90, 0, 0);  // straight down, +Z up the screen
  auto* cam = camObj->AddComponent<Camera>();
  CreateGameObject("Light")->AddComponent<Light>()->transform().localRotation = Euler(90, 0, 0);
  MeshData desk;
  AddQuad(desk, glm::vec3(0.0f), {10, 0, 0}, {0, 0, -10});
  CreateGameObject("Desk")->AddComponent<MeshRenderer>(std::make_shared<Mesh>("desk", std::move(desk)),
                                                       std::make_shared<Material>("desk"));
  GameObject* hand = CreateGameObject("Hand");
  auto* blob = hand->AddComponent<BlobShadow>();
  blob->size = {2.0f, 2.0f};
  blob->opacity = 0.8f;
  blob->fadeHeight = 4.0f;

  const glm::ivec2 under = ScreenOf(*cam, {0, 0, 0}), away = ScreenOf(*cam, {1.8f, 0, 3.0f});
  int lastLuma = -1, deskLuma = 0;
  for (float height : {0.0f, 1.0f, 2.5f, 5.0f}) {
    SCOPED_TRACE(height);
    hand->transform.localPosition = {0.0f, height, 0.0f};
    const Image img = Frame();
    deskLuma = PixelAt(img, away.x, away.y).luma();
    const int luma = PixelAt(img, under.x, under.y).luma();
    EXPECT_GT(luma, lastLuma) << "a higher object casts a lighter shadow";
    lastLuma = luma;
    if (height == 0.0f) {
      EXPECT_LT(luma, deskLuma - 80);
    }
  }
  EXPECT_NEAR(lastLuma, deskLuma, 2) << "past fadeHeight the shadow is gone";
}

// castShadows at the game's own scale (a finger is a hundredth of a unit): the blob shows
// past the caster's outline, fades as it rises by a few of its own sizes, and leans away
// from a slanted light.
TEST_F(RenderTest, CastShadowsScaleWithTheCasterAndLeanAwayFromTheLight) {
  RenderSettings::ambientLight = {0.3f, 0.3f, 0.3f, 1.0f};
  GameObject* camObj = CreateGameObject("Camera");
  camObj->transform.localPosition = {0.0f, 1.0f, 0.0f};
  camObj->transform.localRotation = Euler(90, 0, 0);
  auto* cam = camObj->AddComponent<Camera>();
  Light* light = CreateGameObject("Light")->AddComponent<Light>();
  light->transform().localRotation = Euler(90, 0, 0);
  MeshData desk;
  AddQuad(desk, glm::vec3(0.0f), {2, 0, 0}, {0, 0, -2});
  CreateGameObject("Desk")->AddComponent<MeshRenderer>(std::make_shared<Mesh>("desk", std::move(desk)),
                                                       std::make_shared<Material>("desk"));
  GameObject* nub = CreateGameObject("Fingertip");
  nub->AddComponent<MeshRenderer>(std::make_shared<Mesh>("cube", CubeData(0.02f)), std::make_shared<Material>("skin"))
      ->castShadows = true;

  const glm::ivec2 beside = ScreenOf(*cam, {0.026f, 0, 0}), far = ScreenOf(*cam, {0.3f, 0, 0.3f});
  nub->transform.localPosition = {0.0f, 0.02f, 0.0f};  // resting on the desk
  Image img = Frame();
  const int deskLuma = PixelAt(img, far.x, far.y).luma();
  const int resting = PixelAt(img, beside.x, beside.y).luma();
  EXPECT_LT(resting, deskLuma - 40) << "dark just outside the outline";

  nub->transform.localPosition = {0.0f, 0.02f + 0.06f, 0.0f};  // three of its sizes up
  img = Frame();
  EXPECT_GT(PixelAt(img, beside.x, beside.y).luma(), resting + 15) << "fainter when raised";

  // A light slanting towards +z pushes a raised caster's shadow that way.
  nub->transform.localPosition = {0.0f, 0.02f + 0.02f, 0.0f};
  light->transform().localRotation = Euler(60, 0, 0);
  img = Frame();
  const glm::ivec2 ahead = ScreenOf(*cam, {0.0f, 0, 0.045f}), behind = ScreenOf(*cam, {0.0f, 0, -0.045f});
  EXPECT_LT(PixelAt(img, ahead.x, ahead.y).luma(), PixelAt(img, behind.x, behind.y).luma() - 10);
}

TEST_F(RenderTest, TransparentSurfacesBlendBackToFront) {
  AddCamera();
  // Built near first: drawing in hierarchy order would put the far one on top.
  AddPanel("Near", {0, 0, -1}, 1.0f, {1, 0, 0, 0.5f}, true);
  AddPanel("Far", {0, 0, 1}, 1.0f, {0, 0, 1, 0.5f}, true);
  const Rgb p = PixelAt(Frame(), 270, 480);
  EXPECT_NEAR(p.r, 128, 6);
  EXPECT_NEAR(p.b, 64, 6);
}

TEST_F(RenderTest, OnlyActiveObjectsWithEnabledRenderersDraw) {
  struct Case {
    const char* name;
    void (*hide)(MeshRenderer&);
  };
  const Case cases[] = {
      {"visible", [](MeshRenderer&) {}},
      {"object inactive", [](MeshRenderer& r) { r.gameObject().SetActive(false); }},
      {"parent inactive", [](MeshRenderer& r) { r.gameObject().parent()->SetActive(false); }},
      {"renderer disabled", [](MeshRenderer& r) { r.enabled = false; }},
      {"no mesh", [](MeshRenderer& r) { r.mesh.reset(); }},
      {"destroyed", [](MeshRenderer& r) { Destroy(&r.gameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().Reset();
    AddCamera({0.0f, 0.0f, 0.0f, 1.0f});
    GameObject* parent = CreateGameObject("Parent");
    MeshRenderer* panel = AddPanel("Panel", {0, 0, 0}, 1.0f, Colors::White);
    panel->gameObject().SetParent(parent);
    c.hide(*panel);
    Frame();  // a destroy lands at the end of the frame
    const Rgb p = PixelAt(Frame(), 270, 480);
    if (std::string(c.name) == "visible") {
      EXPECT_GT(p.luma(), 240);
    } else {
      EXPECT_LT(p.luma(), 5);
    }
  }
}

TEST_F(RenderTest, ParticleBurstShowsThenDiesOut) {
  Camera* cam = AddCamera();
  GameObject* fx = CreateGameObject("Sparks");
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->duration = 0.1f;
  ps->burstCount = 30;
  ps->startSpeed = 0.0f;
  ps->speedJitter = 0.0f;
  ps->startSize = 1.0f;
  ps->sizeJitter = 0.0f;
  ps->shrink = false;
  ps->fadeOut = false;
  ps->startLifetime = 0.5f;
  ps->lifetimeJitter = 0.0f;
  ps->Play();
  const glm::ivec2 at = ScreenOf(*cam, {0, 0, 0});
  EXPECT_GT(PixelAt(Frame(), at.x, at.y).luma(), 200);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_LT(PixelAt(Frame(), at.x, at.y).luma(), 5);
}

TEST_F(RenderTest, FirstEnabledCameraDrawsAndClearsToItsBackground) {
  // No camera: a black frame, and no failure.
  Rgb p = PixelAt(Frame(), 270, 480);
  EXPECT_LT(p.luma(), 5);

  Camera* a = AddCamera({1, 0, 0, 1});
  Camera* b = AddCamera({0, 1, 0, 1});
  a->enabled = false;
  p = PixelAt(Frame(), 270, 480);
  EXPECT_GT(p.g, 240);
  EXPECT_LT(p.r, 10);
  a->enabled = true;
  p = PixelAt(Frame(), 270, 480);
  EXPECT_GT(p.r, 240);
  (void)b;
}

TEST_F(RenderTest, WideWindowLetterboxesTheReferenceScreen) {
  AddCamera({0, 0, 1, 1});
  window_->Resize(1080, 960);
  const Image img = Frame();
  const Viewport v = window_->viewport();
  ASSERT_EQ(img.width, 1080);
  EXPECT_EQ(v.width, 540);
  EXPECT_EQ(v.height, 960);
  EXPECT_EQ(v.x, 270);
  EXPECT_LT(PixelAt(img, 100, 480).luma(), 5) << "bar";
  EXPECT_GT(PixelAt(img, 540, 480).b, 240) << "inside the game's view";
  EXPECT_GT(PixelAt(img, 271, 480).b, 240);
  EXPECT_LT(PixelAt(img, 268, 480).luma(), 5);
}

}  // namespace
}  // namespace qh::test
