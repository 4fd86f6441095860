// Whole-file reads of the packaged data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/assets/data_folder.h"
#include "engine/core/application.h"

namespace qh {
namespace {

// Points the application's data path, which is shared by the whole process, at a temporary folder
// for each test and puts the old path back afterwards.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("qh_data_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    previous_ = Application::streamingAssetsPath();
    Application::SetStreamingAssetsPath(dir_);
  }
  void TearDown() override {
    Application::SetStreamingAssetsPath(previous_);
    // Also removes the unreadable file and the FIFO: deleting an entry depends on the rights of
    // its folder, not on its own.
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, previous_;
};

// The text starts out as "stale" to show that the read replaces it instead of appending, and the
// distinct tail shows that the last bytes of 200004 arrive.
TEST_F(DataFolderTest, ReadsAWholeFile) {
  std::string big(200000, 'x');
  big += "\nend";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(dir_ / "LevelInfo.json", std::ios::binary) << big;
  std::string text = "stale", error;
  ASSERT_TRUE(ReadPackagedFile("LevelInfo.json", text, error)) << error;
  EXPECT_EQ(text, big);
  EXPECT_TRUE(error.empty());
}

// An empty file counts as a success, so callers must go by the returned value and not by whether
// the text is empty.
TEST_F(DataFolderTest, ReadsAnEmptyFile) {
  std::ofstream(dir_ / "empty.json");
  std::string text, error;
  EXPECT_TRUE(ReadPackagedFile("empty.json", text, error));
  EXPECT_EQ(text, "");
}

// A failed read also clears the output, so old text cannot pass for the file's content.
TEST_F(DataFolderTest, AMissingFileReturnsFalseWithAClearError) {
  std::string text = "stale", error;
  EXPECT_FALSE(ReadPackagedFile("LevelInfo.json", text, error));
  EXPECT_TRUE(text.empty());
  EXPECT_NE(error.find("LevelInfo.json"), std::string::npos) << error;
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(DataFolderTest, ADirectoryIsRefused) {
  std::filesystem::create_directories(dir_ / "LevelInfo.json");
  std::string text, error;
  EXPECT_FALSE(ReadPackagedFile("LevelInfo.json", text, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// A plain blocking open of a FIFO for reading waits for a writer, and nothing here opens the other
// end, so a reader that did that would hang the test.
TEST_F(DataFolderTest, AFifoIsRefusedWithoutHanging) {
  const auto fifo = dir_ / "LevelInfo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string text, error;
  EXPECT_FALSE(ReadPackagedFile("LevelInfo.json", text, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST_F(DataFolderTest, AnUnreadableFileReturnsFalse) {
  // Permission bits do not stop root, so the open would succeed and the case could not be set up.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const auto file = dir_ / "LevelInfo.json";
  std::ofstream(file) << "{}";
  std::filesystem::permissions(file, std::filesystem::perms::none);
  std::string text, error;
  EXPECT_FALSE(ReadPackagedFile("LevelInfo.json", text, error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

}  // namespace
}  // namespace qh
