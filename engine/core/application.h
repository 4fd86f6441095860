#pragma once
// Where the program runs from: the player's data folder, the packaged data folder, the
// launch arguments the harness was given, and the request to quit.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh::Application {

// The player's own folder: settings store, embedded services' data.
const std::filesystem::path& persistentDataPath();
void SetPersistentDataPath(std::filesystem::path path);

// The folder of packaged data files (LevelInfo.json...).
const std::filesystem::path& streamingAssetsPath();
void SetStreamingAssetsPath(std::filesystem::path path);

// "Android", "Linux"...: what the game runs on.
std::string_view platformName();

// Launch settings by name ("start-level", "dev"...). Repeated settings keep every value.
void SetArgument(std::string name, std::string value);
std::optional<std::string> Argument(std::string_view name);
std::vector<std::string> Arguments(std::string_view name);
bool HasArgument(std::string_view name);
void ClearArguments();

void Quit();
bool quitRequested();

}  // namespace qh::Application
