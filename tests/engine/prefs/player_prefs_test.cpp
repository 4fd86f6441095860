/*
 * Checks the settings store's ordinary behaviour: what is written, replaced or deleted must read
 * back the same, both at once and from disk. Most tests open the fixture's file, change some keys,
 * then call Reopen, so the later reads come from the file and not from values still in memory. The
 * store is reached through static calls and has one current file, so opening, closing or switching
 * files changes what each later call sees. Changes made with no file open live in memory and are
 * dropped at the next Open. The fixture's captured log shows how often that is reported.
 */
#include "engine/prefs/player_prefs.h"

#include <gtest/gtest.h>

#include <limits>

#include "prefs_fixture.h"

namespace qh {
namespace {

using PlayerPrefsStore = testing::PrefsTest;

TEST_F(PlayerPrefsStore, ValuesSurviveReopen) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("UserTotalMoney", 310);
  PlayerPrefs::SetInt("UserTotalMoney", 320);  // the last write wins
  // The two ends of the 32-bit range would show a value narrowed or cut short on its way through
  // the file.
  PlayerPrefs::SetInt("Low", std::numeric_limits<std::int32_t>::min());
  PlayerPrefs::SetInt("High", std::numeric_limits<std::int32_t>::max());
  PlayerPrefs::SetString("LocalUserName", "汉字abc");
  PlayerPrefs::SetString("Empty", "");
  // The explicit length keeps the zero byte inside the string. Built from the literal alone, it
  // would stop after "a".
  PlayerPrefs::SetString("Binaryish", std::string("a\0b", 3));
  // An empty key is a valid key like the others.
  PlayerPrefs::SetString("", "empty key");

  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney", 0), 320);
  EXPECT_EQ(PlayerPrefs::GetInt("Low", 0), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(PlayerPrefs::GetInt("High", 0), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(PlayerPrefs::GetString("LocalUserName", "Null"), "汉字abc");
  EXPECT_EQ(PlayerPrefs::GetString("Empty", "Null"), "");
  EXPECT_TRUE(PlayerPrefs::HasKey("Empty"));
  EXPECT_EQ(PlayerPrefs::GetString("Binaryish"), std::string("a\0b", 3));
  EXPECT_EQ(PlayerPrefs::GetString(""), "empty key");
  // gtest evaluates the message only when the check fails, that is when log_ has a line, so
  // front() is valid there.
  EXPECT_TRUE(log_.empty()) << log_.front();
}

// A getter falls back to its default when the key is missing or its value does not fit the type
// asked for. HasKey looks only at the key.
TEST_F(PlayerPrefsStore, MissingKeysAndOtherTypeReadAsTheDefault) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  EXPECT_EQ(PlayerPrefs::GetInt("UserBestScore"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("UserBestScore", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetString("handPrefab", "Hand01_Base"), "Hand01_Base");
  EXPECT_EQ(PlayerPrefs::GetString("handPrefab"), "");
  EXPECT_FALSE(PlayerPrefs::HasKey("handPrefab"));

  PlayerPrefs::SetInt("k", 5);
  EXPECT_EQ(PlayerPrefs::GetString("k", "text default"), "text default");
  EXPECT_TRUE(PlayerPrefs::HasKey("k"));
  // Writing the other type replaces the value and its type, on disk too.
  PlayerPrefs::SetString("k", "five");
  // "five" is not a number, so the caller's -1 comes back and not the earlier 5.
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("k"), "five");
  // A text that holds a whole number reads as that number.
  PlayerPrefs::SetString("k", "5");
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), 5);
}

TEST_F(PlayerPrefsStore, DeleteKeyAndDeleteAllPersist) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  PlayerPrefs::SetString("c", "three");
  PlayerPrefs::DeleteKey("a");
  // Deleting a key that is not there must do nothing and leave the others alone.
  PlayerPrefs::DeleteKey("never-there");
  // The deletes are checked after a reopen, so they must have reached the file.
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);

  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(PlayerPrefs::GetString("c", "gone"), "gone");
  PlayerPrefs::SetInt("after", 9);  // the store still takes writes after a wipe
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_FALSE(PlayerPrefs::HasKey("c"));
  EXPECT_EQ(PlayerPrefs::GetInt("after"), 9);
}

TEST_F(PlayerPrefsStore, CreatesMissingFolders) {
  // Changing file_ also points Reopen at the nested path. Neither "a" nor "b" exists yet.
  file_ = dir_ / "a" / "b" / "prefs.db";
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("x", 1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
}

// No Open comes first and the fixture's SetUp closed the store, so the changes begin without a
// file.
TEST_F(PlayerPrefsStore, WritesWithNoStoreOpenStayInMemoryWithOneLogLine) {
  PlayerPrefs::SetInt("TestScore", 1);
  PlayerPrefs::SetString("name", "Ann");
  PlayerPrefs::DeleteAll();
  PlayerPrefs::SetInt("TestScore", 2);
  EXPECT_EQ(PlayerPrefs::GetInt("TestScore"), 2);
  // Four changes were made, three sets and one DeleteAll, but only the first of them is reported.
  EXPECT_EQ(LogLinesWith("kept in memory only"), 1);
  EXPECT_FALSE(std::filesystem::exists(file_));

  // Opening the store brings its own contents, not the memory-only ones.
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  EXPECT_FALSE(PlayerPrefs::HasKey("TestScore"));
  EXPECT_EQ(LogLinesWith("replaced by the store's contents"), 1);
  PlayerPrefs::SetInt("TestScore", 3);
  // Still 1, because a write with the store open is not a memory-only one.
  EXPECT_EQ(LogLinesWith("kept in memory only"), 1);

  // After a close, the next memory-only period says so again, once.
  PlayerPrefs::Close();
  PlayerPrefs::SetInt("TestScore", 4);
  PlayerPrefs::SetInt("TestScore", 5);
  EXPECT_EQ(LogLinesWith("kept in memory only"), 2);
  Reopen();
  // The 3 was written while the store was open. The 4 and 5 came after the close and are dropped.
  EXPECT_EQ(PlayerPrefs::GetInt("TestScore"), 3);
}

// Opens a second file with no Close in between. The keys of one must not show in the other, and
// the first must still hold 1 after the second was given 2.
TEST_F(PlayerPrefsStore, OpeningAnotherFileSwitchesStores) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("which", 1);
  const auto other = dir_ / "other.db";
  ASSERT_TRUE(PlayerPrefs::Open(other));
  EXPECT_FALSE(PlayerPrefs::HasKey("which"));
  PlayerPrefs::SetInt("which", 2);
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  EXPECT_EQ(PlayerPrefs::GetInt("which"), 1);
}

}  // namespace
}  // namespace qh
