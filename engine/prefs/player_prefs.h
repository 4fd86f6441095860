#pragma once
// The game's settings store, after Unity's PlayerPrefs: integers and texts by key.
//
// Reads come from an in-memory copy loaded at Open, so reading every frame costs a hash
// lookup and no SQL. Every change goes to the store at once. A key holds one typed
// value: reading an integer key as a text (or the other way) gives the default.
// Main thread only, like the rest of the game code.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qh {

class PrefsChange;

class PlayerPrefs {
 public:
  // Opens (or creates) the store file, closing any open one. A damaged or unreadable
  // file, or one whose table has another shape, is moved aside to "<file>.corrupt-N" and
  // a fresh store used. Returns false when no file could be opened for writing; settings
  // then live in memory only. A file another program holds locked is tried again by the
  // calls below until it opens; the run's changes meanwhile are then made over what it
  // holds (an add adds to the stored total).
  static bool Open(const std::filesystem::path& file);
  static void Close();
  static bool IsOpen();

  // A whole number stored beyond the 32-bit range reads as the nearest bound.
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);

  static void SetInt(std::string_view key, std::int32_t value);
  static void SetString(std::string_view key, std::string_view value);
  // Every step of `change` or none (see PrefsChange). False, with nothing changed, when a
  // spend finds less stored than it asks for.
  static bool Commit(const PrefsChange& change);
  // False when changes cannot be stored: no store open, or the store refuses them for now.
  static bool CanSave();
  // Grows each time values change from outside this process or page (another tab of the
  // browser build): whoever shows a stored value reads it again when this moves.
  static std::uint64_t OutsideChanges();

  static void DeleteKey(std::string_view key);
  static void DeleteAll();
};

}  // namespace qh
