// The store against a killed process, damaged files and a lock held by someone else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

#include "engine/prefs/player_prefs.h"
#include "engine/prefs/prefs_change.h"
#include "prefs_fixture.h"

namespace qh {
namespace {

namespace fs = std::filesystem;
class PrefsDurability : public testing::PrefsTest {
 protected:
  // No store open, an empty folder, an empty log: for each case of a table.
  void StartAfresh() {
    PlayerPrefs::Close();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    log_.clear();
  }
};

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
// The stream is a temporary, so it is flushed and closed by the end of the statement and the next
// Open sees all the bytes.
void WriteAll(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// The name the store is expected to give a damaged file: prefs.db with n = 1 becomes
// prefs.db.corrupt-1.
fs::path Aside(const fs::path& file, int n) { return fs::path(file.string() + ".corrupt-" + std::to_string(n)); }

TEST_F(PrefsDurability, WritesSurviveSigkillRightAfter) {
  // The pipe carries one byte from child to parent, which marks the moment when every write call
  // has returned.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The fixture closed the store in SetUp, so no open SQLite connection is carried across the
  // fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child writes, tells the parent, then waits to be killed: nothing after the
    // writes (no Close, no exit handlers) gets to run.
    close(ready[0]);
    // _exit leaves at once, without returning into gtest or running TearDown, which would delete
    // the folder the parent is about to read.
    if (!PlayerPrefs::Open(file_)) _exit(2);
    for (int i = 0; i < 200; ++i) PlayerPrefs::SetInt("grab" + std::to_string(i), i * 10);
    PlayerPrefs::SetString("LocalUserName", "汉字");
    PlayerPrefs::SetInt("UserTotalMoney", 1990);
    if (write(ready[1], "k", 1) != 1) _exit(3);
    for (;;) pause();
  }
  // The parent must drop its own write end. Otherwise a child that died early would leave the read
  // below waiting forever instead of returning 0.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "child failed before writing";
  close(ready[0]);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // This proves the child died by the signal and did not leave through an ordinary exit that could
  // have closed the store.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  // The writes sit in the WAL that nobody checkpointed; opening must replay them.
  ASSERT_TRUE(fs::exists(file_.string() + "-wal"));
  EXPECT_GT(fs::file_size(file_.string() + "-wal"), 0u);
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  // The default of -1 tells a missing key from grab0, whose stored value is 0.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(PlayerPrefs::GetInt("grab" + std::to_string(i), -1), i * 10) << i;
  EXPECT_EQ(PlayerPrefs::GetString("LocalUserName"), "汉字");
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 1990);
  EXPECT_EQ(LogLinesWith("damaged"), 0);
}

// Makes a real store holding many keys, then writes 0xFF over its second page: the
// header stays valid, only the b-tree is broken.
void MakeStoreWithBrokenPage(const fs::path& file) {
  // A failed ASSERT in this helper returns only from the helper, and the calling test goes on.
  ASSERT_TRUE(PlayerPrefs::Open(file));
  for (int i = 0; i < 500; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(40, 'v'));
  PlayerPrefs::Close();  // checkpoints the WAL into the main file
  std::string bytes = ReadAll(file);
  // The range overwritten is bytes 4096 to 8191, so the file must reach past it for the fill to
  // stay inside.
  ASSERT_GT(bytes.size(), 8192u);
  std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\xFF');
  WriteAll(file, bytes);
}

// Each case puts a different kind of damage at the store's path. Open must then succeed with an
// empty store, log the damage once and keep the old content under the first aside name.
TEST_F(PrefsDurability, DamagedFileIsMovedAsideAndAFreshStoreUsed) {
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
  };
  const Case cases[] = {
      {"garbage bytes", [](const fs::path& f) { WriteAll(f, std::string(3000, '\x5A') + "not a database"); }},
      {"valid header, garbage after",
       [](const fs::path& f) { WriteAll(f, std::string("SQLite format 3\0", 16) + std::string(4080, '\x01')); }},
      {"broken page", MakeStoreWithBrokenPage},
      {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case makes the aside number start at 1 again.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    c.make(file_);
    const bool wasFile = fs::is_regular_file(file_);
    // Read before Open, which moves the file away. A folder has no bytes to compare, so that case
    // checks only that the new name exists.
    const std::string before = wasFile ? ReadAll(file_) : "";
    log_.clear();

    ASSERT_TRUE(PlayerPrefs::Open(file_));
    EXPECT_EQ(LogLinesWith("is damaged"), 1);
    EXPECT_EQ(LogLinesWith(Aside(file_, 1).string()), 1);
    // Nothing is lost: the old file is kept byte for byte under its new name.
    ASSERT_TRUE(fs::exists(Aside(file_, 1)));
    if (wasFile) {
      EXPECT_EQ(ReadAll(Aside(file_, 1)), before);
    }
    // Only the broken-page case ever held key1. For the others this just confirms that the store
    // starts empty.
    EXPECT_FALSE(PlayerPrefs::HasKey("key1"));
    PlayerPrefs::SetInt("fresh", 1);
    // Closing and opening again shows that the replacement is a working store on disk and not just
    // values held in memory.
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
    PlayerPrefs::Close();
  }
}

// Damages one page holding middle keys and expects the rows on both sides of it to be carried
// over, with the loss named in the log.
TEST_F(PrefsDurability, EveryRowStillReadableOfADamagedFileGoesIntoTheFreshStore) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("UserTotalMoney", 5000);
  PlayerPrefs::SetString("LocalUserName", "汉字");
  char key[16], value[64];
  for (int i = 0; i < 500; ++i) {
    // Zero padding makes text order equal number order, so key250 sits in the middle of the b-tree
    // while key000 and key499 sit near its ends. The longest value is 48 characters plus the
    // terminator, which fits in 64.
    std::snprintf(key, sizeof key, "key%03d", i);
    std::snprintf(value, sizeof value, "val-%03d-%s", i, std::string(40, 'v').c_str());
    PlayerPrefs::SetString(key, value);
  }
  PlayerPrefs::Close();
  // One leaf page in the middle of the keys goes bad; the money's page stays sound.
  std::string bytes = ReadAll(file_);
  const std::size_t page = 4096;
  // Turns a byte offset into a page index counted from 0. An offset of 30000 gives page 7, which
  // covers bytes 28672 to 32767.
  const std::size_t hit = bytes.find("val-250-") / page;
  ASSERT_GE(hit, 2u) << "a leaf, not the schema or the table's root";
  // The rows checked later must lie on other pages, or wiping this one would take them too and the
  // test would fail for the wrong reason.
  ASSERT_NE(bytes.find("UserTotalMoney") / page, hit);
  ASSERT_NE(bytes.find("key000") / page, hit);
  ASSERT_NE(bytes.find("key499") / page, hit);
  std::fill(bytes.begin() + static_cast<long>(hit * page), bytes.begin() + static_cast<long>((hit + 1) * page), '\xFF');
  WriteAll(file_, bytes);

  ASSERT_TRUE(PlayerPrefs::Open(file_));
  EXPECT_EQ(LogLinesWith("is damaged"), 1);
  EXPECT_EQ(ReadAll(Aside(file_, 1)), bytes) << "the damaged file is kept as it was";
  // The match stops at 'key because the last key read before the gap depends on how SQLite filled
  // its pages.
  EXPECT_EQ(LogLinesWith("settings read back out of the damaged store; lost: the settings after 'key"), 1);
  // The first pass reads what the opening salvaged. The second reads it after a close and reopen,
  // which shows the salvaged rows were written to the new file.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as opened" : "after a restart");
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 5000);
    EXPECT_EQ(PlayerPrefs::GetString("LocalUserName"), "汉字");
    EXPECT_EQ(PlayerPrefs::GetString("key000").substr(0, 8), "val-000-");
    EXPECT_EQ(PlayerPrefs::GetString("key499").substr(0, 8), "val-499-");
    EXPECT_FALSE(PlayerPrefs::HasKey("key250")) << "its page is gone";
    Reopen();
  }
  EXPECT_FALSE(fs::exists(Aside(file_, 2))) << "the fresh store is sound";
}

// A WAL belongs to one database file. Left in place, it would sit under the name SQLite uses for
// the fresh store's own WAL, so it must move together with the damaged file.
TEST_F(PrefsDurability, EachDamagedFileGetsItsOwnNameAndTakesItsWalAlong) {
  WriteAll(file_, "garbage one");
  WriteAll(file_.string() + "-wal", "stale wal");
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::Close();
  EXPECT_EQ(ReadAll(Aside(file_, 1)), "garbage one");
  EXPECT_EQ(ReadAll(Aside(file_, 1).string() + "-wal"), "stale wal");

  WriteAll(file_, "garbage two");
  // Clears side files of the previous store, so the second damaged file stands alone. Removing a
  // file that is already gone is not an error here.
  fs::remove(file_.string() + "-wal");
  fs::remove(file_.string() + "-shm");
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  // The first aside file must not be overwritten, so the second one takes the next free number.
  EXPECT_EQ(ReadAll(Aside(file_, 1)), "garbage one");
  EXPECT_EQ(ReadAll(Aside(file_, 2)), "garbage two");
  PlayerPrefs::SetInt("x", 1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
}

// SQLite treats a file of zero length as a new, empty database, so nothing may be moved aside or
// lost here.
TEST_F(PrefsDurability, EmptyFileIsAnEmptyStoreNotDamage) {
  WriteAll(file_, "");
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  EXPECT_FALSE(fs::exists(Aside(file_, 1)));
  PlayerPrefs::SetInt("x", 1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
}

// Reads one value straight from the file, as another program would.
std::string FileValue(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string out = "<none>";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT value FROM prefs WHERE key = '" + key + "'").c_str(), -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The column text is valid only until the statement is finalized, so it has been copied into
    // out by now. Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
  }
  // SQLite usually hands back a handle even when opening fails, so the close is done on both
  // paths.
  sqlite3_close(db);
  return out;
}

// Another connection holding an exclusive lock on the store, as another program would.
sqlite3* LockExclusively(const fs::path& file) {
  sqlite3* other = nullptr;
  if (sqlite3_open(file.c_str(), &other) != SQLITE_OK ||
      sqlite3_exec(other, "PRAGMA journal_mode=DELETE; PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                   nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(other);
    return nullptr;
  }
  return other;
}
void Unlock(sqlite3* other) {
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// The game started while another program held the store: the run plays on in memory, and
// once the lock clears the store opens with the run's changes made over what it holds.
TEST_F(PrefsDurability, AStoreLockedAtStartOpensOnceFreeWithTheRunsChangesOnTop) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("UserTotalMoney", 5000);
  PlayerPrefs::SetInt("kept", 42);
  PlayerPrefs::SetString("LocalUserName", "Li");
  PlayerPrefs::SetInt("untouched", 9);
  PlayerPrefs::Close();
  sqlite3* other = LockExclusively(file_);
  ASSERT_TRUE(other);

  EXPECT_FALSE(PlayerPrefs::Open(file_));
  EXPECT_EQ(LogLinesWith("is locked by another program"), 1);
  EXPECT_FALSE(fs::exists(Aside(file_, 1))) << "a lock is no damage";
  for (int grab = 0; grab < 3; ++grab) PlayerPrefs::Commit(PrefsChange().AddInt("UserTotalMoney", 10));
  PlayerPrefs::SetInt("kept", 7);
  PlayerPrefs::DeleteKey("LocalUserName");
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 30) << "the run counts from what it could read";
  EXPECT_FALSE(PlayerPrefs::IsOpen());

  Unlock(other);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the store is tried a few times a second
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 5030) << "money added, not overwritten";
  EXPECT_TRUE(PlayerPrefs::IsOpen());
  EXPECT_EQ(LogLinesWith("is free again; 5 changes of this run"), 1);
  PlayerPrefs::Commit(PrefsChange().AddInt("UserTotalMoney", 10));
  EXPECT_EQ(FileValue(file_, "UserTotalMoney"), "5040");
  EXPECT_EQ(FileValue(file_, "kept"), "7");
  EXPECT_EQ(FileValue(file_, "LocalUserName"), "<none>");
  EXPECT_EQ(PlayerPrefs::GetInt("untouched"), 9);
  EXPECT_EQ(LogLinesWith("damaged"), 0);

  // Still locked when the game closes: what the run did is said to be lost.
  log_.clear();
  PlayerPrefs::Close();
  other = LockExclusively(file_);
  ASSERT_TRUE(other);
  EXPECT_FALSE(PlayerPrefs::Open(file_));
  PlayerPrefs::Commit(PrefsChange().AddInt("UserTotalMoney", 10));
  PlayerPrefs::Close();
  EXPECT_EQ(LogLinesWith("1 changes of this run never reached"), 1);
  Unlock(other);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 5040);
}

// A store whose table is not the one the game makes is set aside like a damaged one, the
// rows it still gives are kept, and a fresh store takes the game's writes.
TEST_F(PrefsDurability, AStoreOfAnotherShapeIsSetAsideAndRemade) {
  struct Case {
    const char* shape;
    const char* rescued;  // what a key "kept" reads as afterwards
  };
  const Case cases[] = {
      {"CREATE TABLE prefs(name TEXT, amount INTEGER); INSERT INTO prefs VALUES('kept', 1);", "<none>"},
      {"CREATE TABLE prefs(key TEXT, value); INSERT INTO prefs VALUES('kept', 1);", "1"},
      {"CREATE TABLE prefs(key TEXT PRIMARY KEY, value, since NOT NULL); INSERT INTO prefs VALUES('kept', 1, 0);", "1"},
      {"CREATE VIEW prefs AS SELECT 'kept' AS key, 1 AS value;", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    StartAfresh();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.shape, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ASSERT_TRUE(PlayerPrefs::Open(file_));
    EXPECT_TRUE(fs::exists(Aside(file_, 1)));
    EXPECT_EQ(LogLinesWith("another shape"), 1);
    PlayerPrefs::SetInt("UserTotalMoney", 70);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 70) << "the run's writes are stored";
    EXPECT_EQ(FileValue(file_, "kept"), c.rescued);
  }
}

// Whole numbers another program stored beyond 32 bits read as the nearest bound, and say
// so; the first write keeps the stored one aside; counters stop at both ends.
TEST_F(PrefsDurability, WholeNumbersBeyond32BitsReadAsTheNearestBound) {
  struct Case {
    const char* stored;  // an SQL literal
    std::int32_t read;
    std::int32_t add;
    std::int32_t after;
    bool warned, keptAside;
  };
  const std::int32_t top = std::numeric_limits<std::int32_t>::max(), bottom = std::numeric_limits<std::int32_t>::min();
  const Case cases[] = {
      {"3000000000", top, 130, top, true, true},
      {"-3000000000", bottom, 10, bottom + 10, true, true},
      {"'3000000000'", top, -10, top - 10, true, true},
      {"1e12", top, 10, top, true, true},
      {"2147483647", top, 10, top, false, false},
      {"-2147483648", bottom, -10, bottom, false, false},
      {"'a lot'", 0, 10, 10, true, true},
      {"2.5", 0, 10, 10, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StartAfresh();
    ASSERT_TRUE(PlayerPrefs::Open(file_));
    PlayerPrefs::Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, ("INSERT INTO prefs VALUES('UserTotalMoney', " + std::string(c.stored) + ")").c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), c.read);
    EXPECT_EQ(LogLinesWith("'UserTotalMoney' holds"), c.warned ? 1 : 0);
    if (c.warned && c.read != 0) {
      EXPECT_EQ(LogLinesWith("beyond the 32-bit range; read as " + std::to_string(c.read)), 1);
    }
    PlayerPrefs::Commit(PrefsChange().AddInt("UserTotalMoney", c.add));
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), c.after);
    EXPECT_EQ(PlayerPrefs::HasKey("UserTotalMoney.unreadable") || PlayerPrefs::HasKey("UserTotalMoney.out-of-range"),
              c.keptAside);
  }
}

// Another connection takes the write lock while the game goes on saving. The kept changes must
// reach the file in two ways: with the next write, or at Close.
TEST_F(PrefsDurability, WritesThatFindTheStoreLockedAreKeptAndWrittenWhenItIsFree) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("UserTotalMoney", 100);
  for (bool closeToo : {false, true}) {
    SCOPED_TRACE(closeToo ? "freed before the game closes" : "freed while the game writes on");
    log_.clear();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes only the write lock, so the store's writes are turned away while the
    // database stays readable.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Writes 110, 120, 130, 140 and 150. Only the last value has to be in the file afterwards.
    for (int grab = 1; grab <= 5; ++grab) PlayerPrefs::SetInt("UserTotalMoney", 100 + 10 * grab);
    // A delete has to be held back as well as a set, even for a key that does not exist.
    PlayerPrefs::DeleteKey("Gone");
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 150) << "served from memory";
    EXPECT_EQ(LogLinesWith("another program holds it locked"), 1) << "said once, not at every grab";
    EXPECT_EQ(LogLinesWith("damaged"), 0);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    if (closeToo) {
      PlayerPrefs::Close();
    } else {
      PlayerPrefs::SetInt("Next", 1);  // the next change writes the kept ones first
      EXPECT_EQ(FileValue(file_, "Next"), "1");
    }
    // Read through a separate connection, so a value that exists only in the store's memory would
    // not pass.
    EXPECT_EQ(FileValue(file_, "UserTotalMoney"), "150");
    EXPECT_EQ(LogLinesWith("never reached"), 0);
    // The closing pass has to open the store again, so that the next read comes from the file and
    // the last write has somewhere to go.
    if (closeToo) {
      ASSERT_TRUE(PlayerPrefs::Open(file_));
    }
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 150);
    // Back to 100, so the 150 expected in the next pass cannot be left over from this one.
    PlayerPrefs::SetInt("UserTotalMoney", 100);
  }
}

// Makes a path unwritable even for root (the immutable flag) or, failing that, by mode.
bool MakeUnwritable(const fs::path& p, bool on) {
  // Mode bits do not stop root, so root needs the immutable flag. A failing chattr, for example on
  // a file system without that flag, returns false and the caller skips.
  if (::geteuid() == 0) return std::system(("chattr " + std::string(on ? "+i " : "-i ") + p.string()).c_str()) == 0;
  std::error_code ec;
  // The execute bit stays on because a folder without it cannot be entered, and the store inside
  // could then not be read.
  fs::permissions(p, on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all, ec);
  return !ec;
}

// Covers a read-only file and a read-only folder. In both, Open returns false but the saved values
// are still loaded, and later changes live in memory only.
TEST_F(PrefsDurability, AStoreThatCannotBeWrittenIsReadAndReportedAsSuchNotAsDamaged) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "its folder cannot be written" : "the file cannot be written");
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    ASSERT_TRUE(PlayerPrefs::Open(file_));
    PlayerPrefs::SetInt("UserTotalMoney", 5000);
    PlayerPrefs::Close();
    const fs::path locked = folder ? dir_ : file_;
    if (!MakeUnwritable(locked, true)) GTEST_SKIP() << "cannot make " << locked << " unwritable here";
    log_.clear();
    // The checks from here until the path is unlocked are EXPECTs, so a failure does not leave the
    // test before the flag is taken off. TearDown could not delete an immutable file.
    EXPECT_FALSE(PlayerPrefs::Open(file_));
    EXPECT_EQ(LogLinesWith("cannot be written"), 1);
    EXPECT_EQ(LogLinesWith("damaged"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 5000) << "the money is read all the same";
    PlayerPrefs::SetInt("UserTotalMoney", 5010);
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 5010);
    PlayerPrefs::Close();
    ASSERT_TRUE(MakeUnwritable(locked, false));
    EXPECT_FALSE(fs::exists(Aside(file_, 1)));
    ASSERT_TRUE(PlayerPrefs::Open(file_));
    // The 5010 was never written, so the file still gives 5000.
    EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 5000) << "the file is as it was";
    PlayerPrefs::Close();
  }
}

TEST_F(PrefsDurability, SideFilesThatCannotBeWrittenAreReportedOnceNotAtEveryGrab) {
  ASSERT_TRUE(PlayerPrefs::Open(file_));
  PlayerPrefs::SetInt("UserTotalMoney", 100);
  const fs::path wal = file_.string() + "-wal";
  ASSERT_TRUE(fs::exists(wal));
  // A mode change leaves the open handle writable; only the immutable flag (root) shuts it.
  if (::geteuid() != 0 || !MakeUnwritable(wal, true)) GTEST_SKIP() << "cannot make the open WAL unwritable here";
  // Cleared after the setup, so the count below covers only the five writes.
  log_.clear();
  for (int grab = 1; grab <= 5; ++grab) PlayerPrefs::SetInt("UserTotalMoney", 100 + 10 * grab);
  // Counted while the WAL is still shut, so lines logged after it is unlocked do not mix in.
  const int said = LogLinesWith("cannot write to");
  ASSERT_TRUE(MakeUnwritable(wal, false));
  EXPECT_EQ(said, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 150);
  // A further change gives the store a chance to write out what it kept, before the reopen reads
  // the file back.
  PlayerPrefs::SetInt("Next", 1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), 150) << "written once the file took changes again";
}

}  // namespace
}  // namespace qh
