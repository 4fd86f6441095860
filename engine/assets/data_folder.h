#pragma once
// The packaged data folder (Application::streamingAssetsPath()): LevelInfo.json and the like.
#include <filesystem>
#include <string>
#include <string_view>

namespace qh {

// Reads streamingAssetsPath()/name whole into text. False, with error set to a clear
// sentence naming the file and the cause, when it is missing, not a regular file, or
// unreadable; text is then left empty. Never blocks on anything but the read itself
// (a FIFO or device at the path is refused, not opened).
bool ReadPackagedFile(std::string_view name, std::string& text, std::string& error);
// The same for any file.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& error);

}  // namespace qh
