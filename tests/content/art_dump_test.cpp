// Contact sheets of the generated art for a person to look at. Runs only when
// QH_ART_DUMP names a folder (or is "1" for /tmp/qh-art).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "content/gen/banknote.h"
#include "content/gen/desk.h"
#include "content/gen/flags.h"
#include "content/gen/hands.h"
#include "content/gen/knives.h"
#include "content/gen/png.h"

namespace qh::gen {
namespace {

// Renders the generated hands, knives, desks, flags and other art and writes them as PNG sheets
// into a folder chosen by an environment variable. An empty name from this function means the
// variable is unset or empty, and the test then skips itself. The checks cover only the writing of
// the files; how the pictures look is left to the person who opens them.
std::string DumpDir() {
  const char* env = std::getenv("QH_ART_DUMP");
  if (!env || !*env) return {};
  std::string dir = std::string(env) == "1" ? "/tmp/qh-art" : env;
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(ArtDump, ContactSheets) {
  const std::string dir = DumpDir();
  if (dir.empty()) GTEST_SKIP() << "set QH_ART_DUMP=1 to write /tmp/qh-art/*.png";

  std::vector<Image> hands;
  for (const auto& n : HandNames()) hands.push_back(RenderHandIcon(n, 192));
  // A sheet that cannot be written is reported without ending the test, so the remaining sheets
  // are still produced.
  EXPECT_TRUE(WritePng(ContactSheet(hands, 4, 200, 200), dir + "/hands.png"));

  std::vector<Image> knives;
  // The ordinary set comes first and the child set follows it on the same sheet, so the two can be
  // compared.
  for (bool child : {false, true})
    for (int i = 0; i < KnifeCount(); ++i) knives.push_back(RenderKnifePreview(MakeKnife(i, child), 300, 120));
  EXPECT_TRUE(WritePng(ContactSheet(knives, 3, 310, 130), dir + "/knives.png"));

  std::vector<Image> bosses;
  for (bool child : {false, true})
    for (int i = 0; i < BossCount(); ++i) bosses.push_back(RenderKnifePreview(MakeBoss(i, child), 300, 180));
  EXPECT_TRUE(WritePng(ContactSheet(bosses, 3, 310, 190), dir + "/bosses.png"));
  EXPECT_TRUE(WritePng(RenderKnifePreview(MakeKnife(0), 640, 260), dir + "/knife_closeup.png"));

  std::vector<Image> desks;
  for (int i = 0; i < DeskTextureCount(); ++i) desks.push_back(MakeDeskTexture(i, 128));
  EXPECT_TRUE(WritePng(ContactSheet(desks, 5, 136, 136), dir + "/desks.png"));
  // One texture repeated 2 x 2, to show that it tiles.
  const Image oak = MakeDeskTexture(0, 128);
  // The cells are exactly as large as the texture, 128 by 128, so the copies touch and a seam
  // would be visible.
  EXPECT_TRUE(WritePng(ContactSheet({oak, oak, oak, oak}, 2, 128, 128), dir + "/desk_tiling.png"));
  EXPECT_TRUE(WritePng(MakeBanknoteTexture(512), dir + "/banknote.png"));

  std::vector<Image> flags, bigFlags;
  for (int i = 0; i < CountryCount(); ++i) {
    // The same flag is drawn at its default size and again at 192 by 128, to show how it holds up
    // when enlarged.
    flags.push_back(MakeFlag(i));
    bigFlags.push_back(MakeFlag(i, 192, 128));
  }
  EXPECT_TRUE(WritePng(ContactSheet(flags, 11, 104, 72), dir + "/flags.png"));
  EXPECT_TRUE(WritePng(ContactSheet(bigFlags, 6, 200, 136), dir + "/flags_big.png"));

  std::vector<Image> ranks;
  for (int place = 1; place <= 4; ++place) ranks.push_back(MakeRankingBackground(place, 480, 90));
  EXPECT_TRUE(WritePng(ContactSheet(ranks, 1, 500, 100), dir + "/ranking.png"));
  EXPECT_TRUE(WritePng(RenderHandIcon("Hand01", 512), dir + "/hand_closeup.png"));
}

}  // namespace
}  // namespace qh::gen
