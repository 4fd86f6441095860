// A purchase in a real game process killed between the settings store's writes: whatever
// the moment, the store afterwards holds either the old money and no hand, or the new
// money and the hand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "engine/prefs/player_prefs.h"
#include "harness_folder.h"

namespace {

namespace fs = std::filesystem;

class PurchaseKill : public qh::test::HarnessFolderTest {
 protected:
  static constexpr int kMoney = 10000;

  fs::path Store() const { return dir_ / "data" / "settings.sqlite"; }

  // Buys Hand02 from a store that holds kMoney, in a process killed as the store is about
  // to run a statement holding `killBefore` (never, when empty). Returns the exit status.
  int Buy(const std::string& killBefore) {
    qh::PlayerPrefs::Open(Store());
    qh::PlayerPrefs::SetInt("UserTotalMoney", kMoney);
    qh::PlayerPrefs::Close();
    const fs::path script = Write("buy.txt", "0.3 press ShopBtn\n0.6 press Hand02\n0.9 press ConfirmBuyBtn\n");
    // Under AddressSanitizer its runtime must come first; the preloaded shim goes before
    // it, which the runtime is told to allow.
    const std::string env = "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" LD_PRELOAD=" QH_KILL_BEFORE_WRITE
                            " QH_KILL_BEFORE='" + killBefore + "' ";
    const std::string cmd = env + qh::test::QuickhandsBinary().string() + " --headless --scene 01_Start --seconds 1.5 --data-dir " +
                            (dir_ / "data").string() + " --input " + script.string() + " >" +
                            (dir_ / "out.txt").string() + " 2>&1";
    return std::system(cmd.c_str());
  }

  struct Stored {
    int money, hand;
    std::string chosen;
  };
  Stored Outcome() {
    EXPECT_TRUE(qh::PlayerPrefs::Open(Store()));
    Stored s{qh::PlayerPrefs::GetInt("UserTotalMoney", -1), qh::PlayerPrefs::GetInt("Hand02", 0),
             qh::PlayerPrefs::GetString("handPrefab", "")};
    qh::PlayerPrefs::Close();
    return s;
  }
};

TEST_F(PurchaseKill, AKillAtAnyWriteLeavesTheOldMoneyAndNoHandOrTheNewMoneyAndTheHand) {
  ASSERT_EQ(Buy(""), 0) << Read(dir_ / "out.txt");
  const Stored bought = Outcome();
  ASSERT_EQ(bought.hand, 1) << "the purchase goes through when nothing kills it";
  ASSERT_LT(bought.money, kMoney);
  EXPECT_EQ(bought.chosen, "Hand02");

  // Each key the purchase writes, and its commit: the process dies just before that
  // statement runs, with every earlier one of the purchase already run.
  for (const char* before : {"'Hand02'", "'ShopListName'", "'UserTotalMoney'", "'handPrefab'", "COMMIT"}) {
    SCOPED_TRACE(before);
    fs::remove_all(dir_ / "data");
    const int status = Buy(before);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL))
        << "the run was not killed (status " << status << "): " << Read(dir_ / "out.txt");
    const Stored s = Outcome();
    const bool old = s.money == kMoney && s.hand == 0 && s.chosen.empty();
    const bool whole = s.money == bought.money && s.hand == 1 && s.chosen == "Hand02";
    EXPECT_TRUE(old || whole) << "money " << s.money << ", Hand02 " << s.hand << ", chosen '" << s.chosen << "'";
  }
}

}  // namespace
