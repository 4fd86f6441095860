// Resources by path: lazy, cached, typed; a missing path gives null and one log line.
#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/image/texture.h"
#include "engine_fixture.h"

namespace qh::test {
namespace {

// The registry is static and outlives each test, so it is cleared on both sides: nothing left from
// earlier gets in and no factory stays behind.
class ResourcesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Resources::Clear();
  }
  void TearDown() override {
    Resources::Clear();
    EngineTest::TearDown();
  }
  // Counts the log lines that mention a load, so tests can tell one miss from repeated ones.
  int ResourceLines() const {
    int n = 0;
    for (auto& l : log_) n += l.find("Resources.Load") != std::string::npos;
    return n;
  }
};

TEST_F(ResourcesTest, AMissingPathGivesNullAndOneLogLine) {
  std::shared_ptr<Texture> t = Resources::Load<Texture>("DeskTex/99");
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(ResourceLines(), 1);
  EXPECT_TRUE(Logged("Resources.Load: nothing at 'DeskTex/99'"));
}

TEST_F(ResourcesTest, FactoriesRunOnFirstLoadOnlyAndTheResultIsShared) {
  int built = 0;
  // The factory holds a reference to a local counter, so it must not run once the test body has
  // ended; TearDown drops it.
  Resources::Register<Texture>("DeskTex/0", [&built] {
    ++built;
    return std::make_shared<Texture>("DeskTex/0", Image(2, 2));
  });
  // Registering alone builds nothing; the first Load does.
  EXPECT_EQ(built, 0);
  auto a = Resources::Load<Texture>("DeskTex/0");
  auto b = Resources::Load<Texture>("DeskTex/0");
  EXPECT_EQ(built, 1);
  ASSERT_NE(a, nullptr);
  // The same pointer, since the first result is still held when the second load asks for it.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->width(), 2);
  EXPECT_EQ(ResourceLines(), 0);
}

// Entries are told apart by path and type together, so registering the sprite does not replace the
// texture under the same path. The sprite refers to that same texture and not to a copy.
TEST_F(ResourcesTest, APathHoldsOneObjectPerType) {
  auto tex = std::make_shared<Texture>("CountryImg/1", Image(4, 2));
  Resources::Register<Texture>("CountryImg/1", [tex] { return tex; });
  Resources::Register<Sprite>("CountryImg/1", [tex] { return std::make_shared<Sprite>(Sprite{"1", tex, {0, 0, 1, 1}}); });
  EXPECT_EQ(Resources::Load<Texture>("CountryImg/1"), tex);
  auto sprite = Resources::Load<Sprite>("CountryImg/1");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture, tex);
  // Asking for a type the path does not hold is a miss.
  EXPECT_EQ(Resources::Load<int>("CountryImg/1"), nullptr);
  // The two loads that found something logged nothing; only the miss did.
  EXPECT_EQ(ResourceLines(), 1);
}

TEST_F(ResourcesTest, LoadAllGivesAFoldersObjectsInRegistrationOrder) {
  for (int i = 1; i <= 3; ++i)
    Resources::Register<Sprite>("CountryImg/" + std::to_string(i),
                                [i] { return std::make_shared<Sprite>(Sprite{std::to_string(i), nullptr, {}}); });
  // Shares the first letters of the folder name but lies outside it, so matching on a bare prefix
  // would return four objects instead of three.
  Resources::Register<Sprite>("CountryImgOther/1", [] { return std::make_shared<Sprite>(); });
  auto all = Resources::LoadAll<Sprite>("CountryImg");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name, "1");
  EXPECT_EQ(all[2]->name, "3");
  EXPECT_TRUE(Resources::Exists<Sprite>("CountryImg/2"));
  // A folder that has entries is not itself an object.
  EXPECT_FALSE(Resources::Exists<Sprite>("CountryImg"));
}

// The cache does not own what it hands out: an object lives as long as a caller holds it, while
// its factory stays registered and can build it again.
TEST_F(ResourcesTest, AnObjectNobodyHoldsIsFreedAndBuiltAgainAtTheNextLoad) {
  int built = 0;
  Resources::Register<Texture>("CountryImg/1", [&built] {
    ++built;
    return std::make_shared<Texture>("CountryImg/1", Image(2, 2));
  });
  // The pointer that Load returns is a temporary and is gone after this statement; the weak one
  // does not keep the texture alive.
  std::weak_ptr<Texture> first = Resources::Load<Texture>("CountryImg/1");
  EXPECT_TRUE(first.expired()) << "the cache must not keep what nobody holds";
  auto again = Resources::Load<Texture>("CountryImg/1");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(built, 2);
  // Now a caller holds the texture, so this load shares it and the count stays at 2.
  EXPECT_EQ(Resources::Load<Texture>("CountryImg/1"), again);
  EXPECT_EQ(built, 2);
}

TEST_F(ResourcesTest, AFactoryThatFailsLeavesThePathEmptyWithoutCrashing) {
  int tries = 0;
  // The return type is spelled out because a body that only throws would be deduced as returning
  // void.
  Resources::Register<Texture>("Broken", [&tries]() -> std::shared_ptr<Texture> {
    ++tries;
    throw std::runtime_error("no pixels");
  });
  EXPECT_EQ(Resources::Load<Texture>("Broken"), nullptr);
  // The failure is remembered: this load gives null again without running the factory, which is
  // why the count stays at 1.
  EXPECT_EQ(Resources::Load<Texture>("Broken"), nullptr);
  EXPECT_TRUE(LoggedContaining("no pixels"));
  EXPECT_EQ(tries, 1) << "a broken factory is not run again at every load";
}

// Prefabs come back by value, so a miss is an empty one that tests false, not a null pointer; its
// log line has the same form as for other objects.
TEST_F(ResourcesTest, PrefabsByPathAndAMissingOneIsEmptyWithALogLine) {
  Resources::RegisterPrefab("Hands/Hand01", Prefab("Hand01", [](GameObject&) {}));
  Prefab hand = Resources::LoadPrefab("Hands/Hand01");
  EXPECT_TRUE(hand);
  EXPECT_EQ(hand.name(), "Hand01");
  Prefab none = Resources::LoadPrefab("Hands/Nope");
  EXPECT_FALSE(none);
  EXPECT_EQ(ResourceLines(), 1);
  EXPECT_TRUE(Logged("Resources.Load: nothing at 'Hands/Nope'"));
}

// Clearing drops the factories too, not just the built objects, so a later load finds nothing to
// build from.
TEST_F(ResourcesTest, ClearForgetsEverything) {
  Resources::Register<Texture>("DeskTex/0", [] { return std::make_shared<Texture>("t", Image(1, 1)); });
  Resources::Clear();
  EXPECT_EQ(Resources::Load<Texture>("DeskTex/0"), nullptr);
}

}  // namespace
}  // namespace qh::test
