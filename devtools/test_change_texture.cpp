/*
 * Start loads both picture arrays up front, so a step only swaps a pointer to something already
 * loaded. Update runs the flag step by itself, while the texture step waits for TestEvent or
 * ChangeTextureWin to be called.
 */
#include "devtools/test_change_texture.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

void TestChangeTexture::Start() {
  // A negative count becomes 0 first, since the cast to size_t would turn it into a huge size.
  textures.assign(static_cast<std::size_t>(std::max(textureCount, 0)), nullptr);
  for (std::size_t i = 0; i < textures.size(); ++i)
    textures[i] = qh::Resources::Load<qh::Texture>(materialTexture + "/Texture" + std::to_string(i + 1));
  // Element i is the flag of country index i, image i + 1, as the menus load them.
  countrySpirteArr.assign(static_cast<std::size_t>(std::max(countryCount, 0)), nullptr);
  for (std::size_t i = 0; i < countrySpirteArr.size(); ++i)
    countrySpirteArr[i] = qh::Resources::Load<qh::Sprite>(countryFileName + "/" + std::to_string(i + 1));
}

void TestChangeTexture::Update() {
  if (!qh::Input::GetKeyDown(qh::KeyCode::Space)) return;
  if (index < 0 || static_cast<std::size_t>(index) >= countrySpirteArr.size()) {
    // The index stays put here, so without the flag each further press would log again; the next
    // flag shown rearms it.
    if (!flagEndLogged_) qh::Debug::LogWarning("TestChangeTexture: no flag at index " + std::to_string(index));
    flagEndLogged_ = true;
    return;
  }
  flagEndLogged_ = false;
  if (image) image->sprite = countrySpirteArr[static_cast<std::size_t>(index)];
  ++index;
}

void TestChangeTexture::TestEvent() {
  if (qh::Input::touchCount() != 1 || qh::Input::GetTouch(0).phase != qh::TouchPhase::Began) return;
  qh::Debug::Log("安卓：手指点击屏幕！");
  TextureStep();
}

void TestChangeTexture::ChangeTextureWin() {
  if (!qh::Input::GetKeyDown(qh::KeyCode::Space)) return;
  qh::Debug::Log("win:点击空格！");
  TextureStep();
}

void TestChangeTexture::TextureStep() {
  const std::int32_t at = index < 0 || index > 3 ? 0 : index;
  if (testPlaneMat && static_cast<std::size_t>(at) < textures.size()) testPlaneMat->mainTexture = textures[static_cast<std::size_t>(at)];
  // The index moves on even when no texture was set: 3 leaves 0, and 7 was taken as 0 and leaves
  // 1.
  index = at == 3 ? 0 : at + 1;
}
