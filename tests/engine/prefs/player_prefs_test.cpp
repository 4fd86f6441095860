/*
 * Drives PlayerPrefs through its static calls and checks that what was written can be read back,
 * both from memory and from the file. The usual path is to open the fixture's file_, write, call
 * Reopen() and read, so that the second read depends on what reached the disk. Multi-step changes
 * go through Commit(), which reports whether the change was applied. The open store is state
 * shared by the static calls, so the order of Open(), Close() and Reopen() decides where a write
 * lands. Expectations on log_ check which situations are reported and how often.
 */
#include "engine/prefs/player_prefs.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/prefs/prefs_change.h"
#include "prefs_fixture.h"

namespace qh {
namespace {

using PlayerPrefsStore = testing::PrefsTest;

TEST_F(PlayerPrefsStore, ValuesSurviveReopen) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("UserTotalMoney", 310);
  PlayerPrefs::SetInt("UserTotalMoney", 320);  // the last write wins
  // Both ends of the 32-bit range must come back exactly; a trip through a narrower type or a
  // float would change them.
  PlayerPrefs::SetInt("Low", std::numeric_limits<std::int32_t>::min());
  PlayerPrefs::SetInt("High", std::numeric_limits<std::int32_t>::max());
  PlayerPrefs::SetString("LocalUserName", "汉字abc");
  PlayerPrefs::SetString("Empty", "");
  // The explicit length 3 keeps the zero byte and the "b"; built from the bare literal, the string
  // would end after "a".
  PlayerPrefs::SetString("Binaryish", std::string("a\0b", 3));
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
  // The message is streamed only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(log_.empty()) << log_.front();
}

// A change of several steps is applied whole or not at all, in memory and in the file.
TEST_F(PlayerPrefsStore, AChangeIsStoredWholeOrNotAtAll) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    const char* money;  // stored before as text ("" for no key), read as an integer
    PrefsChange change;
    bool applies;
    // -1 is the default passed to GetInt() below, so it marks a key that is missing or does not
    // read as an integer.
    std::int32_t moneyAfter;
  };
  // Each change ends with SetInt("Hand", 1), which shows whether the steps after a refused spend
  // were dropped too. Two spends of 60 from 100 would leave 40 after the first, so the second
  // fails and the stored 100 must stay. Adding 10 to 2147483640 would pass the maximum by 3, so
  // the result stops at 2147483647.
  const Case cases[] = {
      {"spend exactly what is there", "500", PrefsChange().SpendIfAtLeast("M", 500).SetInt("Hand", 1), true, 0},
      {"spend one coin more than there is", "499", PrefsChange().SpendIfAtLeast("M", 500).SetInt("Hand", 1), false, 499},
      {"spend from nothing stored", "", PrefsChange().SpendIfAtLeast("M", 1).SetInt("Hand", 1), false, -1},
      {"spend a negative price", "10", PrefsChange().SpendIfAtLeast("M", -5).SetInt("Hand", 1), false, 10},
      {"spend from a value that is no number", "lots", PrefsChange().SpendIfAtLeast("M", 1).SetInt("Hand", 1), false, -1},
      {"add after a spend, in order", "100", PrefsChange().SpendIfAtLeast("M", 100).AddInt("M", 10).SetInt("Hand", 1), true, 10},
      {"a later spend finds the earlier one's result", "100", PrefsChange().SpendIfAtLeast("M", 60).SpendIfAtLeast("M", 60).SetInt("Hand", 1), false, 100},
      {"add stops at the top of the range", "2147483640", PrefsChange().AddInt("M", 10).SetInt("Hand", 1), true, kMax},
      {"add to nothing stored", "", PrefsChange().AddInt("M", 10).SetInt("Hand", 1), true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from no file keeps M and Hand of the previous case out of this one. The Close() at
    // the end of the loop body comes first, so the file is not removed under an open store.
    std::filesystem::remove(file_);
    ASSERT_TRUE(PlayerPrefs::Open(file_));
    if (*c.money) PlayerPrefs::SetString("M", c.money);
    EXPECT_EQ(PlayerPrefs::Commit(c.change), c.applies);
    // The first pass reads the values as Commit() left them in memory; the Reopen() that ends it
    // makes the second pass read the file.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(PlayerPrefs::GetInt("M", -1), c.moneyAfter) << (pass ? "in the file" : "in memory");
      EXPECT_EQ(PlayerPrefs::GetInt("Hand", 0), c.applies ? 1 : 0) << (pass ? "in the file" : "in memory");
      Reopen();
    }
    PlayerPrefs::Close();
  }
}

// An add over a value that reads as no number keeps the old value under a key of its own,
// as a plain write does.
TEST_F(PlayerPrefsStore, AnAddOverAnUnreadableValueKeepsItAside) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetString("UserTotalMoney", "a lot");
  // The unreadable text counts as zero for an add, so the result is 0 + 10. A spend over such a
  // value is refused instead, as the "lots" case above shows.
  EXPECT_TRUE(PlayerPrefs::Commit(PrefsChange().AddInt("UserTotalMoney", 10)));
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 10);
  EXPECT_EQ(PlayerPrefs::GetString("UserTotalMoney.unreadable"), "a lot");
}

TEST_F(PlayerPrefsStore, MissingKeysAndOtherTypeReadAsTheDefault) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  EXPECT_EQ(PlayerPrefs::GetInt("UserBestScore"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("UserBestScore", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetString("handPrefab", "Hand01_Base"), "Hand01_Base");
  EXPECT_EQ(PlayerPrefs::GetString("handPrefab"), "");
  EXPECT_FALSE(PlayerPrefs::HasKey("handPrefab"));

  PlayerPrefs::SetInt("k", 5);
  // The conversion goes one way: an integer is not handed out as text, while a text such as "5"
  // does read as an integer further down. HasKey() ignores the type.
  EXPECT_EQ(PlayerPrefs::GetString("k", "text default"), "text default");
  EXPECT_TRUE(PlayerPrefs::HasKey("k"));
  // Writing the other type replaces the value and its type, on disk too.
  PlayerPrefs::SetString("k", "five");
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
  // Deleting a key that was not stored must do no harm to the other entries.
  PlayerPrefs::DeleteKey("never-there");
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);

  PlayerPrefs::DeleteAll();
  // Checked before the Reopen() as well as after it, so a wipe that reached only the memory or
  // only the file would show.
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(PlayerPrefs::GetString("c", "gone"), "gone");
  PlayerPrefs::SetInt("after", 9);  // the store still takes writes after a wipe
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_FALSE(PlayerPrefs::HasKey("c"));
  EXPECT_EQ(PlayerPrefs::GetInt("after"), 9);
}

TEST_F(PlayerPrefsStore, CreatesMissingFolders) {
  // The fixture's own file_ is changed, not a local path, because Reopen() takes no argument and
  // has to find the nested file.
  file_ = dir_ / "a" / "b" / "prefs.db";
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("x", 1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
}

// Leaves out the usual Open() on purpose: the first four calls have to work without a store.
TEST_F(PlayerPrefsStore, WritesWithNoStoreOpenStayInMemoryWithOneLogLine) {
  PlayerPrefs::SetInt("TestScore", 1);
  PlayerPrefs::SetString("name", "Ann");
  PlayerPrefs::DeleteAll();
  PlayerPrefs::SetInt("TestScore", 2);
  EXPECT_EQ(PlayerPrefs::GetInt("TestScore"), 2);
  // Four changes were made, yet the notice appears once for the whole period without a store.
  EXPECT_EQ(LogLinesWith("kept in memory only"), 1);
  EXPECT_FALSE(std::filesystem::exists(file_));

  // Opening the store brings its own contents, not the memory-only ones.
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  EXPECT_FALSE(PlayerPrefs::HasKey("TestScore"));
  EXPECT_EQ(LogLinesWith("replaced by the store's contents"), 1);
  PlayerPrefs::SetInt("TestScore", 3);
  // The count stays at 1 because this write went to the open store.
  EXPECT_EQ(LogLinesWith("kept in memory only"), 1);

  // After a close, the next memory-only period says so again, once.
  PlayerPrefs::Close();
  PlayerPrefs::SetInt("TestScore", 4);
  PlayerPrefs::SetInt("TestScore", 5);
  EXPECT_EQ(LogLinesWith("kept in memory only"), 2);
  Reopen();
  // 3 was the last value written while the store was open; 4 and 5 lived in memory only and are
  // dropped when the file is read again.
  EXPECT_EQ(PlayerPrefs::GetInt("TestScore"), 3);
}

TEST_F(PlayerPrefsStore, OpeningAnotherFileSwitchesStores) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("which", 1);
  const auto other = dir_ / "other.db";
  // Opened without a Close() in between, so switching must itself let go of the first store and
  // its values.
  ASSERT_TRUE(PlayerPrefs::Open(other));
  EXPECT_FALSE(PlayerPrefs::HasKey("which"));
  PlayerPrefs::SetInt("which", 2);
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  // Reading 1 and not 2 shows that the write to the other file left this one alone.
  EXPECT_EQ(PlayerPrefs::GetInt("which"), 1);
}

}  // namespace
}  // namespace qh
