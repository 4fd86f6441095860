#pragma once
// Every key of the settings store, in one place: its type, the default used at reads, and
// who writes and reads it. A missing key reads as its default everywhere.
#include <cstdint>
#include <string_view>

namespace PrefsKeys {

// ---- the local profile: the player's own leaderboard identity ----
// Written together (name, score, country) by GameManager::SaveUserData: after the player
// registers (UserRegistration::CommitCountryID), renames (GameManager::RenameCommitBtn) or
// places again at the end of a game (GameManager::WhenLoseLocalDataExist). Read when play
// starts (GameManager::GetLocalData) and by the leaderboard view to highlight its own row.
inline constexpr std::string_view LocalUserName = "LocalUserName";            // text
inline constexpr std::string_view kLocalUserNameDefault = "Null";
inline constexpr std::string_view LocalUserScore = "LocalUserScore";          // integer; <= 0: no profile yet
inline constexpr std::int32_t kLocalUserScoreDefault = 0;
inline constexpr std::string_view LocalUserCountryID = "LocalUserCountryID";  // integer, flag index 0..65
inline constexpr std::int32_t kLocalUserCountryIDDefault = 0;

// Best score ever reached on this device, placed or not. Read and written at the end of
// a game (GameManager::Lose); the start menu shows it.
inline constexpr std::string_view UserBestScore = "UserBestScore";  // integer
inline constexpr std::int32_t kUserBestScoreDefault = 0;

// Total money: +10 at every grab (HandController::GetScoreAndMoney), minus the price of a
// purchase in the shop. Shown every frame during play (GameManager) and on the start menu.
inline constexpr std::string_view UserTotalMoney = "UserTotalMoney";  // integer
inline constexpr std::int32_t kUserTotalMoneyDefault = 0;

// The chosen hand, a name under the resource folder "Hands/". Written by the shop when a
// hand is bought or chosen. Play and the shop read it with DIFFERENT defaults: play builds
// the plain base hand, the shop highlights its free first item.
inline constexpr std::string_view handPrefab = "handPrefab";  // text
inline constexpr std::string_view kHandPrefabPlayDefault = "Hand01_Base";
inline constexpr std::string_view kHandPrefabShopDefault = "Hand01";

// The shop list that holds the chosen hand: "GeneralContent" or "SpecialContent".
// Written by the shop with the clicked item's parent name; read when the shop opens, to
// show that list and scroll to the hand.
inline constexpr std::string_view ShopListName = "ShopListName";  // text
inline constexpr std::string_view kShopListNameDefault = "FatherGOName";

// Purchase keys: one integer per shop item, named after the item's scene object; 1 when
// bought (any other value: not bought). Written when the shop confirms a purchase; read,
// with default 0, to lock or unlock each item.
inline constexpr std::int32_t kPurchasedValue = 1;

// The player's sound switches: 1 on, 0 off. Written by the start menu's settings corner
// (MenuSettings) and the pause panel; read by the audio layer in every scene
// (AudioSwitches), effects through "SoundOn", the music loops through "MusicOn".
inline constexpr std::string_view SoundOn = "SoundOn";  // integer
inline constexpr std::string_view MusicOn = "MusicOn";  // integer
inline constexpr std::int32_t kSoundSwitchDefault = 1;

// How many wind-ups the player has let go through in time (finger up before the blade
// landed, hand whole). FirstGameHints counts them and shows its hints until there are 3.
inline constexpr std::string_view HintsLetGoInTime = "HintsLetGoInTime";  // integer
inline constexpr std::int32_t kHintsLetGoInTimeDefault = 0;

// A developer test scene's value: 0 before its first frame, 1 on each space press.
inline constexpr std::string_view TestScore = "TestScore";  // integer, default 0

// Adds to the leaderboard that have not reached the service yet (GameManager and
// UserRegistration write them through PendingHighScores; it alone reads them). A text
// holding a JSON list; a damaged value is logged and set aside under
// PendingHighScoresDamaged, never silently dropped.
inline constexpr std::string_view PendingHighScores = "PendingHighScores";
inline constexpr std::string_view PendingHighScoresDamaged = "PendingHighScores.damaged";

}  // namespace PrefsKeys
