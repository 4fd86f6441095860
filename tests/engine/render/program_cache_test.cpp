// The renderer's programs kept in the data folder in the driver's binary form: a window
// opened on a folder that has them draws the same as one that compiled them, and a kept
// file that does not fit (another driver, other sources, cut short, altered, refused by the
// driver) is said once in the log, built again and mended, never used or crashed on.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "tests/engine/render/render_fixture.h"

namespace qh::test {
namespace {

namespace fs = std::filesystem;

// Where the kept file's fields are (program_cache.h).
constexpr std::streamoff kDriverAt = 8, kSourcesAt = 16, kFormatAt = 24, kLengthTopByteAt = 31, kBinaryAt = 40;

class ProgramCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (DISPLAY is not set)";
    dir_ = fs::temp_directory_path() / ("qh-programs-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    listener_ = Debug::AddListener([this](std::string_view line) {
      if (line.find("program cache") != std::string_view::npos) said_.emplace_back(line);
    });
  }
  void TearDown() override {
    Debug::RemoveListener(listener_);
    World::Get().Reset();
    Application::SetPersistentDataPath({});
    fs::remove_all(dir_);
  }

  // A red unlit panel in the middle of a black frame, drawn in a new window whose
  // programs come from `data` (none kept when empty); the middle pixel.
  Rgb Draw(const fs::path& data) {
    Application::SetPersistentDataPath(data);
    Time::Reset();
    WindowConfig c = WindowConfig::Offscreen();
    c.msaaSamples = 0;
    std::string error;
    auto platform = CreateWindowPlatform(c, &error);
    EXPECT_TRUE(platform) << error;
    if (!platform) return {};
    auto* window = dynamic_cast<WindowPlatform*>(platform.get());
    GameObject* cam = CreateGameObject("Camera");
    cam->transform.localPosition = {0.0f, 0.0f, -10.0f};
    cam->AddComponent<Camera>()->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    MeshData m;
    AddQuad(m, glm::vec3(0.0f), {2.0f, 0, 0}, {0, 2.0f, 0});
    AddQuad(m, glm::vec3(0.0f), {-2.0f, 0, 0}, {0, 2.0f, 0});
    auto mat = std::make_shared<Material>("panel", Color{1.0f, 0.0f, 0.0f, 1.0f});
    mat->unlit = true;
    CreateGameObject("Panel")->AddComponent<MeshRenderer>(std::make_shared<Mesh>("panel", std::move(m)), mat);
    FrameLoop::RunFrame(*platform);
    Image img;
    EXPECT_TRUE(window->ReadFrame(img));
    World::Get().Reset();
    return img.empty() ? Rgb{} : PixelAt(img, img.width / 2, img.height / 2);
  }

  fs::path Kept(const std::string& name) const { return dir_ / "programs" / (name + ".bin"); }

  fs::path dir_;
  int listener_ = -1;
  std::vector<std::string> said_;
};

void Poke(const fs::path& file, std::streamoff at) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekg(at);
  char c = 0;
  f.get(c);
  f.seekp(at);
  f.put(static_cast<char>(c ^ 0x5a));
}

TEST_F(ProgramCacheTest, KeptProgramsDrawTheSameAndEveryUnfitFileIsBuiltAgain) {
  const Rgb compiled = Draw({});
  EXPECT_GT(compiled.r, 200);
  EXPECT_LT(compiled.g, 40);

  // The first window on the folder compiles and keeps every program, silently.
  EXPECT_EQ(Draw(dir_).r, compiled.r);
  ASSERT_TRUE(fs::exists(Kept("mesh")));
  EXPECT_TRUE(fs::exists(Kept("interface-shaped")));
  EXPECT_TRUE(said_.empty()) << said_.front();
  const auto kept = fs::file_size(Kept("mesh"));

  // A window on the kept programs draws the same and says nothing.
  const Rgb fromKept = Draw(dir_);
  EXPECT_EQ(fromKept.r, compiled.r);
  EXPECT_EQ(fromKept.g, compiled.g);
  EXPECT_TRUE(said_.empty()) << said_.front();

  struct Case {
    const char* what;
    void (*damage)(const fs::path&);
    const char* said;
  };
  const Case cases[] = {
      {"another driver", [](const fs::path& f) { Poke(f, kDriverAt); }, "another driver"},
      {"other sources", [](const fs::path& f) { Poke(f, kSourcesAt); }, "other sources"},
      {"binary altered", [](const fs::path& f) { Poke(f, kBinaryAt + 100); }, "damaged"},
      {"a length of gigabytes", [](const fs::path& f) { Poke(f, kLengthTopByteAt); }, "damaged"},
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, "damaged"},
      {"cut inside the head", [](const fs::path& f) { fs::resize_file(f, 12); }, "damaged"},
      {"grown", [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::app) << "tail"; }, "damaged"},
      {"not ours",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(64, 'x'); },
       "not a program file"},
      {"a format the driver does not know", [](const fs::path& f) { Poke(f, kFormatAt); }, "refused by the driver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage(Kept("mesh"));
    said_.clear();
    const Rgb got = Draw(dir_);
    EXPECT_EQ(got.r, compiled.r);
    EXPECT_EQ(got.g, compiled.g);
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find("mesh"), std::string::npos) << said_[0];
    EXPECT_NE(said_[0].find(c.said), std::string::npos) << said_[0];
    EXPECT_NE(said_[0].find("built again"), std::string::npos) << said_[0];
    // Mended: kept whole again, and the next window takes it without a word.
    EXPECT_EQ(fs::file_size(Kept("mesh")), kept);
    said_.clear();
    EXPECT_EQ(Draw(dir_).r, compiled.r);
    EXPECT_TRUE(said_.empty()) << said_.front();
  }
}

}  // namespace
}  // namespace qh::test
