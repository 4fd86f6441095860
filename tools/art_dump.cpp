// Contact sheets and recordings of the generated art, for a person to look and listen to:
//   make art            (writes build/art/)
//   quickhands-art DIR
// and the browser build's icons, kept in the source tree:
//   quickhands-art --web-icons app/web/icons
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "content/gen/app_icon.h"
#include "content/gen/banknote.h"
#include "content/gen/desk.h"
#include "content/gen/effects.h"
#include "content/gen/flags.h"
#include "content/gen/hands.h"
#include "content/gen/knives.h"
#include "content/gen/music.h"
#include "content/gen/png.h"
#include "content/gen/render_model.h"
#include "content/gen/shapes.h"
#include "content/gen/sounds.h"

namespace qh::gen {
namespace {

// Counts failed writes for the whole run. Sounds, PlayShots, ContactSheets and WebIcons hand each
// picture or sound to a Save overload, which passes the result to Report. Report adds one here and
// lets the run go on, so one bad path doesn't cost the other files. main reads the count last and
// turns it into the exit status.
int failures = 0;

// A plain 16-bit mono WAV, to listen to the sounds.
bool WriteWav(const SoundData& s, const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  // Both helpers copy the value's bytes as they lie in memory. WAV fields are little endian, so
  // the header relies on a little-endian host, as do the samples written below.
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(s.samples.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data chunk's header make 36, then the samples.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(s.sampleRate));
  // Bytes per second, then bytes per frame and bits per sample. All three follow from mono 16-bit
  // and must change together if the format does.
  u32(static_cast<std::uint32_t>(s.sampleRate) * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(s.samples.data()), bytes);
  // A failed open or write leaves the stream in a failed state that later writes don't clear, so
  // it still shows here.
  return static_cast<bool>(f);
}

// Waveform above a spectrogram (0 to 11 kHz, low at the bottom), to look at a sound.
Image SoundPicture(const SoundData& s) {
  const int w = 360, wave = 60, bins = 120, h = wave + bins;
  Image img(w, h);
  const size_t n = s.samples.size();
  for (int x = 0; x < w; ++x) {
    // Column x covers samples a up to b. With 36000 samples each column gets 100; with fewer than
    // 360, the max still gives each column one sample.
    const size_t a = n * x / w, b = std::max(a + 1, n * (x + 1) / w);
    // Starting both at 0 ties the band to the centre line, so silence or an empty sound draws a
    // flat line at row 30.
    int lo = 0, hi = 0;
    for (size_t i = a; i < b && i < n; ++i) {
      lo = std::min<int>(lo, s.samples[i]);
      hi = std::max<int>(hi, s.samples[i]);
    }
    for (int y = 0; y < wave; ++y) {
      // Turns a row into a sample level: row 0 is 32768, row 30 is 0 and row 59 is -31675, about
      // 1092 levels a row.
      const int v = (wave / 2 - y) * 65536 / wave;
      const bool on = v <= hi && v >= lo;
      std::uint8_t* p = img.at(x, y);
      p[0] = p[1] = p[2] = on ? 230 : 30;
      p[3] = 255;
    }
    const size_t centre = (a + b) / 2, win = 1024;
    for (int k = 0; k < bins; ++k) {
      // The middle of each band, about 92 Hz apart: k = 0 tests 46 Hz and k = 119 tests 10954 Hz.
      const double f = 11000.0 * (k + 0.5) / bins;
      double re = 0, im = 0;
      for (size_t i = 0; i < win; ++i) {
        // Signed, because the window starts before the sound in the first columns. Positions
        // outside the sound are skipped, which counts them as silence.
        const long j = static_cast<long>(centre) - static_cast<long>(win / 2) + static_cast<long>(i);
        if (j < 0 || j >= static_cast<long>(n)) continue;
        // Fades the window from 0 at its edge to 1 at i = 512, so the cut ends don't smear a tone
        // across other bands.
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / win);
        const double ph = 2 * M_PI * f * j / s.sampleRate;
        re += hann * s.samples[j] * std::cos(ph);
        im += hann * s.samples[j] * std::sin(ph);
      }
      // A steady sine of amplitude 32000 sums to 32000 * 1024 / 4, which equals win * 8000 and so
      // reads 0 dB. The 1e-9 keeps the logarithm finite in silence, at -180 dB.
      const double db = 20 * std::log10(std::sqrt(re * re + im * im) / (win * 8000.0) + 1e-9);
      // Maps -70 dB to 0 and 0 dB to 255, so -35 dB gives 127; anything beyond is clamped.
      const int v = std::clamp(static_cast<int>((db + 70) * 255 / 70), 0, 255);
      std::uint8_t* p = img.at(x, h - 1 - k);
      // Silence comes out dark blue (0, 0, 60) and the loudest pale yellow (255, 255, 145). Green
      // grows with the square, so middle levels look reddish.
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v * v / 255);
      p[2] = static_cast<std::uint8_t>(std::min(255, 60 + v / 3));
      p[3] = 255;
    }
  }
  return img;
}

// Every file goes through one of these, so a failed write is named and counted.
void Report(bool written, const std::string& path) {
  if (written) return;
  std::cerr << "quickhands-art: could not write " << path << "\n";
  ++failures;
}
void Save(const Image& image, const std::string& path) { Report(WritePng(image, path), path); }
void Save(const SoundData& sound, const std::string& path) { Report(WriteWav(sound, path), path); }

void Sounds(const std::string& dir) {
  std::vector<Image> pictures;
  for (const SoundKind& kind : SoundKinds()) {
    const SoundData sound = kind.Make();
    Save(sound, dir + "/" + std::string(kind.name) + ".wav");
    pictures.push_back(SoundPicture(sound));
  }
  // Music is only recorded; the picture sheet holds just the sounds from the loop above.
  for (const MusicKind& kind : MusicKinds()) Save(Compose(kind), dir + "/" + std::string(kind.name) + ".wav");
  Save(ContactSheet(pictures, 2, 370, 190), dir + "/sounds.png");
}

// The play shot, roughly: the desk from the player's seat at 55 degrees, the stack ahead,
// the hand below it, a knife hovering to one side. For judging scale and contrast.
Image PlayShot(int deskTexture, const Model& hand, const Model& knife, glm::vec3 knifeAt) {
  static const MeshData desk = MakeDesk(), note = MakeBanknote(), shadowQuad = QuadXZ(1, 1);
  const Image deskTex = MakeDeskTexture(deskTexture, 256), noteTex = MakeBanknoteTexture(256);
  // The items below keep pointers to these meshes and textures, so they must stay alive until
  // RenderItems returns.
  const MeshData handMesh = Flatten(hand), knifeMesh = Flatten(knife);
  std::vector<RenderItem> items = {{&desk, glm::mat4(1.0f), &deskTex}};
  // The offset repeats every 3 notes and the turn every 4, so no two of the 12 lie alike. Each is
  // 0.002 higher than the last.
  for (int k = 0; k < 12; ++k)
    items.push_back({&note, Translate({0.003f * (k % 3), 0.002f * k, -0.55f}) * Rotate(0.02f * (k % 4), {0, 1, 0}), &noteTex});
  items.push_back({&handMesh, Translate({0.0f, 0.0f, 0.05f}), nullptr});
  items.push_back({&knifeMesh, Translate(knifeAt), nullptr});
  RenderView v;
  // Sine and cosine of 55 degrees, pointing down and towards -z. Up is -z too, so the far side of
  // the desk is at the top.
  v.forward = glm::normalize(glm::vec3(0.0f, -0.819f, -0.574f));
  v.up = glm::vec3(0.0f, 0.0f, -1.0f);
  v.toLight = glm::vec3(0.15f, 1.0f, 0.6f);
  v.fitBox = true;
  // The same box for every shot, whatever the hand or knife, so sizes can be compared between
  // shots.
  v.boxMin = glm::vec3(-0.8f, 0.0f, -1.0f);
  v.boxMax = glm::vec3(0.8f, 0.0f, 0.9f);
  v.margin = 0.0f;
  v.outline = false;
  v.shadow = false;
  (void)shadowQuad;
  return RenderItems(items, 360, 640, v);
}

void PlayShots(const std::string& dir) {
  std::vector<Image> shots = {PlayShot(0, MakeHand("Hand01"), MakeKnife(0), {0.45f, 0.25f, -0.2f}),
                              PlayShot(5, MakeHand("Hand06"), MakeBoss(0), {0.2f, 0.0f, -0.2f}),
                              PlayShot(10, MakeHand("Hand04"), MakeKnife(2, true), {0.45f, 0.3f, -0.2f}),
                              PlayShot(13, MakeHand("Hand08"), MakeBoss(3, true), {0.3f, 0.35f, -0.25f})};
  Save(ContactSheet(shots, 4, 364, 644), dir + "/play_shots.png");
}

void ContactSheets(const std::string& dir) {

  std::vector<Image> hands;
  for (const auto& n : HandNames()) hands.push_back(RenderHandIcon(n, 192));
  Save(ContactSheet(hands, 4, 200, 200), dir + "/hands.png");

  std::vector<Image> knives;
  for (bool child : {false, true})
    for (int i = 0; i < KnifeCount(); ++i) knives.push_back(RenderKnifePreview(MakeKnife(i, child), 300, 120));
  Save(ContactSheet(knives, 3, 310, 130), dir + "/knives.png");

  std::vector<Image> bosses;
  for (bool child : {false, true})
    for (int i = 0; i < BossCount(); ++i) bosses.push_back(RenderKnifePreview(MakeBoss(i, child), 300, 180));
  Save(ContactSheet(bosses, 3, 310, 190), dir + "/bosses.png");
  Save(RenderKnifePreview(MakeKnife(0), 640, 260), dir + "/knife_closeup.png");

  std::vector<Image> desks;
  for (int i = 0; i < DeskTextureCount(); ++i) desks.push_back(MakeDeskTexture(i, 128));
  Save(ContactSheet(desks, 5, 136, 136), dir + "/desks.png");
  // One texture repeated 2 x 2, to show that it tiles.
  const Image oak = MakeDeskTexture(0, 128);
  // The cells are exactly the size of the texture, leaving no gap to hide a seam.
  Save(ContactSheet({oak, oak, oak, oak}, 2, 128, 128), dir + "/desk_tiling.png");
  Save(MakeBanknoteTexture(512), dir + "/banknote.png");

  std::vector<Image> flags, bigFlags;
  for (int i = 0; i < CountryCount(); ++i) {
    flags.push_back(MakeFlag(i));
    bigFlags.push_back(MakeFlag(i, 192, 128));
  }
  Save(ContactSheet(flags, 11, 104, 72), dir + "/flags.png");
  Save(ContactSheet(bigFlags, 6, 200, 136), dir + "/flags_big.png");

  RenderView side;
  side.forward = glm::normalize(glm::vec3(0.3f, -0.5f, -1.0f));
  side.up = glm::vec3(0, 1, 0);
  std::vector<Image> effects = {MakeSoftDisk(96), MakeSparkTexture(96), MakeBloodPoolTexture(96),
                                RenderMesh(MakeBloodDrop(), 96, 96, side), RenderMesh(MakeSparkMesh(), 96, 96, side)};
  Save(ContactSheet(effects, 5, 104, 104, 0x5a6470), dir + "/effects.png");

  std::vector<Image> ranks;
  // Places count from 1, unlike the zero-based indexes in the loops above.
  for (int place = 1; place <= 4; ++place) ranks.push_back(MakeRankingBackground(place, 480, 90));
  Save(ContactSheet(ranks, 1, 500, 100), dir + "/ranking.png");
  Save(RenderHandIcon("Hand01", 512), dir + "/hand_closeup.png");
  Save(MakeAppIcon(512), dir + "/app_icon.png");
}

void WebIcons(const std::string& dir) {
  for (int size : {192, 512}) Save(MakeAppIcon(size), dir + "/icon-" + std::to_string(size) + ".png");
}

}  // namespace
}  // namespace qh::gen

int main(int argc, char** argv) {
  const bool icons = argc == 3 && std::string(argv[1]) == "--web-icons";
  if (argc != 2 && !icons) {
    std::cerr << "usage: quickhands-art OUT_DIR | quickhands-art --web-icons DIR\n";
    return 2;
  }
  // The directory is the last argument in both forms of the command.
  const std::string dir = argv[argc - 1];
  std::error_code ec;
  // With an error code this reports failure instead of throwing, and a directory that already
  // exists is not an error.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "quickhands-art: cannot make " << dir << ": " << ec.message() << "\n";
    return 1;
  }
  if (icons) {
    qh::gen::WebIcons(dir);
  } else {
    qh::gen::Sounds(dir);
    qh::gen::PlayShots(dir);
    qh::gen::ContactSheets(dir);
  }
  if (qh::gen::failures > 0) {
    return 1;
  }
  std::cout << "quickhands-art: wrote " << dir << "\n";
  return 0;
}
