#pragma once
// A test with a fresh temp folder of its own, for whole runs of the quickhands executable
// driven through the shell: input files written into it, logs and dumps read back from it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness_run.h"

namespace qh::test {

class HarnessFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qh-run-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs quickhands with the arguments; stdout goes to out.txt and stderr to err.txt in the
  // folder. Returns the exit status, or -1 when the run did not exit by itself.
  int Run(const std::string& args) {
    const std::string cmd = QuickhandsBinary().string() + " " + args + " >" + (dir_ / "out.txt").string() +
                            " 2>" + (dir_ / "err.txt").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const std::filesystem::path& p) { return ReadFile(p); }
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }

  std::filesystem::path dir_;
};

}  // namespace qh::test
