// What --dump shows of the interface components.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/dump.h"
#include "engine/ui/mask.h"
#include "ui_fixture.h"

namespace qh::test {
namespace {

using UIDumpTest = UITest;

// Searches the dump for the first component of the given type on an object with the given name. An
// object with the right name but no such component does not end the search, so a later one of the
// same name can still match. The result points into world, so world must outlive it; null means
// that no such pair was found.
const nlohmann::json* Component(const nlohmann::json& world, const std::string& object, const std::string& type) {
  for (auto& o : world["objects"])
    if (o["name"] == object)
      for (auto& c : o["components"])
        if (c["type"] == type) return &c;
  return nullptr;
}

TEST_F(UIDumpTest, LabelsFieldsSpritesTogglesScrollsAndButtons) {
  Box("Title", 0, 0, 540, 80)->AddComponent<Text>()->text = "<b>Level 1</b>";
  auto* img = Box("Flag", 0, 100, 60, 40)->AddComponent<UIImage>();
  // The dump shows a sprite by this string, so the null second member does not matter here.
  img->sprite = std::make_shared<Sprite>(Sprite{"CountryImg/36", nullptr, {}});
  GameObject* fieldObj = Box("NameInputField", 0, 200, 300, 50);
  fieldObj->AddComponent<InputField>()->text = "小明";
  Box("Sound", 0, 300, 50, 50)->AddComponent<Toggle>()->isOn = true;
  MakeButton("Buy", 0, 400)->interactable = false;
  GameObject* view = Box("List", 0, 500, 540, 300);
  GameObject* content = Box("Content", 0, 0, 540, 1000, view);
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = content->GetComponent<RectTransform>();
  Frame();

  const nlohmann::json world = DumpWorld();
  ASSERT_NE(Component(world, "Title", "Text"), nullptr);
  EXPECT_EQ((*Component(world, "Title", "Text"))["text"], "<b>Level 1</b>");
  EXPECT_EQ((*Component(world, "Flag", "UIImage"))["sprite"], "CountryImg/36");
  EXPECT_EQ((*Component(world, "NameInputField", "InputField"))["text"], "小明");
  EXPECT_EQ((*Component(world, "Sound", "Toggle"))["isOn"], true);
  EXPECT_EQ((*Component(world, "Buy", "Button"))["interactable"], false);
  // The content is 1000 high in a view of 300, so 700 can be scrolled. It still sits at the top,
  // which reads as 1, not 0.
  EXPECT_FLOAT_EQ((*Component(world, "List", "ScrollRect"))["verticalNormalizedPosition"].get<float>(), 1.0f);
  EXPECT_NE(Component(world, "Title", "RectTransform"), nullptr);
}

}  // namespace
}  // namespace qh::test
