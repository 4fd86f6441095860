#pragma once
// Every key of the settings store, in one place: its type, the default used at reads, and
// who writes and reads it. A missing key reads as its default everywhere.
#include <cstdint>
#include <string_view>

namespace PrefsKeys {

// ---- the local profile: the player's own leaderboard identity ----
// Written together (name, score, country) by GameManager::SaveUserData, which
// UserRegistration::CommitCountryID, GameManager::RenameCommitBtn and
// GameManager::WhenLoseLocalDataExist call. Read by GameManager::GetLocalData (play start)
// and LeaderBoardView's first frame (own row highlight).
inline constexpr std::string_view LocalUserName = "LocalUserName";            // text
inline constexpr std::string_view kLocalUserNameDefault = "Null";
inline constexpr std::string_view LocalUserScore = "LocalUserScore";          // integer; <= 0: no profile yet
inline constexpr std::int32_t kLocalUserScoreDefault = 0;
inline constexpr std::string_view LocalUserCountryID = "LocalUserCountryID";  // integer, flag index 0..65
inline constexpr std::int32_t kLocalUserCountryIDDefault = 0;

// Best score ever reached on this device, placed or not. Read and written by
// GameManager::Lose; read by StartScript for the menu.
inline constexpr std::string_view UserBestScore = "UserBestScore";  // integer
inline constexpr std::int32_t kUserBestScoreDefault = 0;

// Total money: +10 at every grab (HandController::GetScoreAndMoney), minus the price of a
// purchase (ShopUIController::BtnConfirm). Shown every frame by GameManager and by
// StartScript.
inline constexpr std::string_view UserTotalMoney = "UserTotalMoney";  // integer
inline constexpr std::int32_t kUserTotalMoneyDefault = 0;

// The chosen hand, a name under the resource folder "Hands/". Written by the shop
// (BtnConfirm, SelectHand). Play and the shop read it with DIFFERENT defaults: play builds
// the plain base hand, the shop highlights its free first item.
inline constexpr std::string_view handPrefab = "handPrefab";  // text
inline constexpr std::string_view kHandPrefabPlayDefault = "Hand01_Base";
inline constexpr std::string_view kHandPrefabShopDefault = "Hand01";

// The shop list that holds the chosen hand: "GeneralContent" or "SpecialContent".
// Written by the shop with the clicked item's parent name; read by its first frame and
// SetCurrentRectT.
inline constexpr std::string_view ShopListName = "ShopListName";  // text
inline constexpr std::string_view kShopListNameDefault = "FatherGOName";

// Purchase keys: one integer per shop item, named after the item's scene object; 1 when
// bought (any other value: not bought). Written by ShopUIController::BtnConfirm, read by
// ShopUIController::setMask with default 0.
inline constexpr std::int32_t kPurchasedValue = 1;

// The player's sound switches: 1 on, 0 off. Written by the start menu's settings corner
// (MenuSettings) and the pause panel; read by the audio layer in every scene
// (AudioSwitches), effects through "SoundOn", the music loops through "MusicOn".
inline constexpr std::string_view SoundOn = "SoundOn";  // integer
inline constexpr std::string_view MusicOn = "MusicOn";  // integer
inline constexpr std::int32_t kSoundSwitchDefault = 1;

// A test scene's value (TestParticalAPI): 0 before its first frame, 1 on each space press.
inline constexpr std::string_view TestScore = "TestScore";  // integer, default 0

// Adds to the leaderboard that have not reached the service yet (GameManager and
// UserRegistration write them through PendingHighScores; it alone reads them). A text
// holding a JSON list; a damaged value is logged and set aside under
// PendingHighScoresDamaged, never silently dropped.
inline constexpr std::string_view PendingHighScores = "PendingHighScores";
inline constexpr std::string_view PendingHighScoresDamaged = "PendingHighScores.damaged";

}  // namespace PrefsKeys
