#include "content/baked_art.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace qh::content {
namespace {

namespace fs = std::filesystem;

#ifndef __EMSCRIPTEN__
constexpr char kMagic[4] = {'Q', 'H', 'B', 'A'};

// This build of the game: its program file's size and time, which any rebuild changes.
const std::string& BuildTag() {
  static const std::string tag = [] {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    const auto size = fs::file_size(exe, ec);
    if (ec) return std::string();
    const auto time = fs::last_write_time(exe, ec).time_since_epoch().count();
    if (ec) return std::string();
    std::ostringstream out;
    out << std::hex << std::hash<std::string>{}(exe.string() + "|" + std::to_string(size) + "|" + std::to_string(time));
    return out.str();
  }();
  return tag;
}

// The folder of this build's pictures in the current data folder, made (and the other
// builds' cleared) on first use; empty when there is none.
fs::path Folder() {
  static std::mutex mutex;
  static fs::path readyFor;
  const fs::path data = Application::persistentDataPath();
  if (data.empty() || BuildTag().empty()) return {};
  const fs::path root = data / "baked", folder = root / BuildTag();
  std::lock_guard lock(mutex);
  if (readyFor != folder) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root, ec))
      if (e.path() != folder) fs::remove_all(e.path(), ec);
    fs::create_directories(folder, ec);
    if (ec) return {};
    readyFor = folder;
  }
  return folder;
}

bool Read(const fs::path& file, Image* out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  char magic[4];
  std::uint32_t size[2];
  if (!in.read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !in.read(reinterpret_cast<char*>(size), sizeof size))
    return false;
  if (size[0] == 0 || size[1] == 0 || size[0] > 8192 || size[1] > 8192) return false;
  // Exactly as long as its size says, checked before the picture is made that big.
  std::error_code ec;
  const std::uintmax_t pixels = std::uintmax_t{size[0]} * size[1] * 4;
  if (fs::file_size(file, ec) != sizeof magic + sizeof size + pixels) return false;
  Image img(static_cast<int>(size[0]), static_cast<int>(size[1]));
  if (!in.read(reinterpret_cast<char*>(img.rgba.data()), static_cast<std::streamsize>(img.rgba.size()))) return false;
  *out = std::move(img);
  return true;
}

// Written beside its place and renamed into it, so a reader never sees half a picture.
void Write(const fs::path& file, const Image& img) {
  std::ostringstream id;
  id << std::this_thread::get_id();
  const fs::path part = file.string() + ".part" + id.str();
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    const std::uint32_t size[2] = {static_cast<std::uint32_t>(img.width), static_cast<std::uint32_t>(img.height)};
    out.write(kMagic, 4);
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    out.write(reinterpret_cast<const char*>(img.rgba.data()), static_cast<std::streamsize>(img.rgba.size()));
    if (!out) {
      std::error_code ec;
      fs::remove(part, ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(part, file, ec);
  if (ec) fs::remove(part, ec);
}

Image ReadOrDraw(const fs::path& folder, const std::string& key, const std::function<Image()>& make) {
  const fs::path file = folder / (key + ".rgba");
  Image img;
  if (Read(file, &img)) return img;
  std::error_code ec;
  if (fs::exists(file, ec)) Debug::LogWarning("baked art: " + key + " was damaged; drawn again");
  img = make();
  if (!img.empty()) Write(file, img);
  return img;
}

// Pictures being drawn ahead, until a Baked() takes them.
struct Ahead {
  std::mutex mutex;
  std::map<std::string, std::future<Image>> drawing;
};
Ahead& Drawing() {
  static Ahead ahead;
  return ahead;
}
#endif

}  // namespace

Image Baked(const std::string& key, const std::function<Image()>& make) {
#ifdef __EMSCRIPTEN__
  (void)key;
  return make();
#else
  const fs::path folder = Folder();
  if (folder.empty()) return make();
  std::future<Image> ahead;
  {
    Ahead& a = Drawing();
    std::lock_guard lock(a.mutex);
    if (auto it = a.drawing.find(key); it != a.drawing.end()) {
      ahead = std::move(it->second);
      a.drawing.erase(it);
    }
  }
  if (ahead.valid()) return ahead.get();
  return ReadOrDraw(folder, key, make);
#endif
}

void BakeAhead(const std::string& key, std::function<Image()> make) {
#ifdef __EMSCRIPTEN__  // a page has no threads
  (void)key;
  (void)make;
#else
  const fs::path folder = Folder();
  std::error_code ec;
  if (folder.empty() || fs::exists(folder / (key + ".rgba"), ec)) return;
  Ahead& a = Drawing();
  std::lock_guard lock(a.mutex);
  if (a.drawing.count(key)) return;
  try {
    a.drawing.emplace(key, std::async(std::launch::async, [folder, key, make = std::move(make)] {
                        return ReadOrDraw(folder, key, make);
                      }));
  } catch (const std::system_error&) {
    // No worker to be had: the first Baked() draws it.
  }
#endif
}

}  // namespace qh::content
