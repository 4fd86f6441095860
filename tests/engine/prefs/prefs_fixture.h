/*
 * Gives each test its own temporary folder, a closed settings store and a copy of every log line,
 * and removes them again afterwards. A test opens file_ itself, and calls Reopen to read back from
 * disk.
 */
#pragma once
// A temp folder for store files and a record of the log, for the settings store tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"

namespace qh::testing {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be an array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qh-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "prefs.db";
    listener_ = Debug::AddListener([this](std::string_view line) { log_.emplace_back(line); });
    PlayerPrefs::Close();
  }
  void TearDown() override {
    PlayerPrefs::Close();
    // The listener holds this, so it must be removed before the fixture is destroyed.
    Debug::RemoveListener(listener_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  int LogLinesWith(std::string_view part) const {
    int n = 0;
    // Counts lines and not matches: a line that holds the text twice adds 1.
    for (const auto& line : log_) n += line.find(part) != std::string::npos;
    return n;
  }
  void Reopen() {
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(file_));
  }

  std::filesystem::path dir_;
  std::filesystem::path file_;
  std::vector<std::string> log_;
  int listener_ = 0;
};

}  // namespace qh::testing
