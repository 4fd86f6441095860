/*
 * Reads a whole regular file into a string, answering false with a sentence for the user when that
 * fails. The two public functions only pick the path and the name shown in errors; one shared
 * helper opens, checks, reads and closes.
 */
#include "engine/assets/data_folder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/application.h"

namespace qh {
namespace {

bool ReadAt(const std::filesystem::path& path, const std::string& shown, std::string& text, std::string& error) {
  text.clear();
  error.clear();
  // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because building the message below may itself change errno.
    const int e = errno;
    error = e == ENOENT ? shown + " is missing (" + path.string() + ")"
                        : shown + " cannot be opened: " + std::strerror(e) + " (" + path.string() + ")";
    return false;
  }
  struct stat st {};
  // The check is made on the open descriptor, so it judges the very file that will be read, even
  // if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = shown + " is not a regular file (" + path.string() + ")";
    return false;
  }
  std::string data;
  // The size is only a hint to save reallocations; the loop reads until end of file, so a file
  // that grows is still taken whole.
  data.reserve(static_cast<size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(fd);
    error = shown + " cannot be read: " + std::strerror(e) + " (" + path.string() + ")";
    return false;
  }
  ::close(fd);
  // Filled only after a complete read, so a failure halfway leaves text empty.
  text = std::move(data);
  return true;
}

}  // namespace

bool ReadPackagedFile(std::string_view name, std::string& text, std::string& error) {
  return ReadAt(Application::streamingAssetsPath() / std::filesystem::path(std::string(name)),
                "packaged file '" + std::string(name) + "'", text, error);
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& error) {
  return ReadAt(path, "file '" + path.filename().string() + "'", text, error);
}

}  // namespace qh
