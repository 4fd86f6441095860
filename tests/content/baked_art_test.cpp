// Software-drawn art kept in the data folder: drawn once, read back the same on later
// starts, drawn again when its file is damaged, and the pictures of other builds of the
// game cleared so the folder does not grow with every update.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "content/baked_art.h"
#include "content/scenes/ui_kit.h"
#include "engine/core/application.h"

namespace qh::test {
namespace {

namespace fs = std::filesystem;

class BakedArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qh-baked-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Application::SetPersistentDataPath(dir_);
  }
  void TearDown() override {
    Application::SetPersistentDataPath({});
    fs::remove_all(dir_);
  }
  // A small picture whose pixels say which drawing made it.
  Image Draw() {
    ++drawn_;
    Image img(3, 2);
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return img;
  }
  fs::path FileOf(const std::string& key) {
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "baked"))
      if (e.path().filename() == key + ".rgba") return e.path();
    return {};
  }
  fs::path dir_;
  int drawn_ = 0;
};

TEST_F(BakedArtTest, DrawnOnceThenReadBackTheSame) {
  const Image first = content::Baked("pic", [&] { return Draw(); });
  const Image again = content::Baked("pic", [&] { return Draw(); });
  EXPECT_EQ(drawn_, 1);
  EXPECT_EQ(again.width, 3);
  EXPECT_EQ(again.height, 2);
  EXPECT_EQ(again.rgba, first.rgba);
}

TEST_F(BakedArtTest, ADamagedFileIsDrawnAgainAndMended) {
  struct Case {
    const char* what;
    void (*damage)(const fs::path&);
  };
  const Case cases[] = {
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 5); }},
      {"longer than its size", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "xx"; }},
      {"not ours", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "PNG and more bytes here"; }},
      {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }},
  };
  const Image good = content::Baked("pic", [&] { return Draw(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = FileOf("pic");
    ASSERT_FALSE(file.empty());
    c.damage(file);
    drawn_ = 0;
    EXPECT_EQ(content::Baked("pic", [&] { return Draw(); }).rgba, good.rgba);
    EXPECT_EQ(drawn_, 1) << "drawn again";
    EXPECT_EQ(content::Baked("pic", [&] { return Draw(); }).rgba, good.rgba);
    EXPECT_EQ(drawn_, 1) << "and stored whole again";
  }
}

// A first start begins the first frame's pictures on workers before its window opens: the
// frame's own ask takes the worker's picture (drawn once, off its thread, and stored); a
// picture stored already is not drawn ahead at all.
TEST_F(BakedArtTest, DrawnAheadOnAWorkerAndTakenByTheNextAsk) {
  std::atomic<int> drawn{0};
  std::atomic<bool> offThread{false};
  const auto asker = std::this_thread::get_id();
  auto make = [&] {
    ++drawn;
    offThread = std::this_thread::get_id() != asker;
    return Draw();
  };
  content::BakeAhead("pic", make);
  content::BakeAhead("pic", make);  // asked twice before the frame: still one drawing
  const Image first = content::Baked("pic", [&] { return Image(); });
  EXPECT_EQ(drawn, 1);
  EXPECT_TRUE(offThread);
  EXPECT_EQ(first.width, 3);
  EXPECT_FALSE(FileOf("pic").empty());

  // Stored now: nothing is drawn ahead, and the ask reads the file.
  content::BakeAhead("pic", make);
  EXPECT_EQ(content::Baked("pic", [&] { return Image(); }).rgba, first.rgba);
  EXPECT_EQ(drawn, 1);
}

// The interface's pictures are kept too, each under a key of its own drawing: two frames
// of other sizes are two files, and each reads back its own picture.
TEST_F(BakedArtTest, InterfacePicturesAreKeptUnderKeysOfTheirOwn) {
  auto picture = [](int width, int height) {
    const std::shared_ptr<Sprite> s = content::ui::FrameSprite(width, height);
    s->texture->Make(1.0f);
    return s->texture->image();
  };
  const Image wide = picture(40, 20), tall = picture(20, 40), wideAgain = picture(40, 20);
  EXPECT_EQ(tall.width, 20);
  EXPECT_EQ(wideAgain.rgba, wide.rgba);
  EXPECT_FALSE(FileOf("ui-frame-40x20").empty());
  EXPECT_FALSE(FileOf("ui-frame-20x40").empty());
}

TEST_F(BakedArtTest, OtherBuildsPicturesAreClearedAndAFolderlessRunDrawsEveryTime) {
  fs::create_directories(dir_ / "baked" / "an-older-build");
  std::ofstream(dir_ / "baked" / "an-older-build" / "pic.rgba") << "old";
  content::Baked("pic", [&] { return Draw(); });
  EXPECT_FALSE(fs::exists(dir_ / "baked" / "an-older-build"));
  EXPECT_FALSE(FileOf("pic").empty());

  Application::SetPersistentDataPath({});
  drawn_ = 0;
  content::Baked("pic", [&] { return Draw(); });
  content::Baked("pic", [&] { return Draw(); });
  EXPECT_EQ(drawn_, 2);
}

}  // namespace
}  // namespace qh::test
