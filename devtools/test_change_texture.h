#pragma once
// Developer check of texture and sprite swapping. Space shows the flag at `index` and
// moves on; the texture step puts texture `index` on the plane's material and cycles over
// the first four (after 3 comes 0; the fifth texture is loaded but never shown). The two
// steps share `index`: past the last flag the flag step stops (one log line), and a
// texture step that finds `index` above 3 takes it as 0, so neither reads past its array.
// TestEvent, ChangeTexture and ChangeTextureWin are called by name from the scene.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/image/texture.h"
#include "engine/render/material.h"
#include "engine/ui/image.h"

class TestChangeTexture : public qh::Behaviour {
  QH_TYPE(TestChangeTexture)
  QH_METHODS(TestChangeTexture, QH_METHOD(TestEvent), QH_METHOD(ChangeTexture), QH_METHOD(ChangeTextureWin))
 public:
  std::shared_ptr<qh::Material> testPlaneMat;
  qh::Ref<qh::UIImage> image;
  std::vector<std::shared_ptr<qh::Texture>> textures;
  std::int32_t textureCount = 5;
  std::string materialTexture = "Textures";
  std::vector<std::shared_ptr<qh::Sprite>> countrySpirteArr;
  std::int32_t countryCount = 66;
  std::string countryFileName = "CountryImg";
  std::int32_t index = 0;

  void Start() override;
  void Update() override;
  // A touch that has just begun, alone on the screen: one texture step.
  void TestEvent();
  void ChangeTexture() { TestEvent(); }
  // Space: one texture step.
  void ChangeTextureWin();

 private:
  void TextureStep();
  bool flagEndLogged_ = false;
};
