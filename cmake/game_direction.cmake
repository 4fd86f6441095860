# The direction of the game's folders: the table the build holds them to (checked by
# cmake/include_direction.cmake). Folders go bottom first; a folder may include the
# folders below it, and none above, except the headers listed after, each with the reason
# the game's design needs it. A new folder is one entry in the list, in its place.
set(QH_GAME_FOLDERS
  levels       # the level table
  menu         # the start menu and the shop; its single instance holds the flags the ranking rows show
  leaderboard  # UserData, the service client, the ranking screen
  profile      # registration, the settings keys, the seeding tool, the text cipher
  actors       # the hand and the knife
  ads          # the ad wrapper
  game         # the game controller
  devtools     # the behaviours of the test scenes
  content)     # the scene builders and templates: everything the scenes put together

# The includes that go up, as from-folder, header, why ("*": from every folder). What the
# game's design needs today: behaviours reach the controller through its single instance.
set(QH_GAME_UPWARD
  "*"      profile/prefs_keys.h        "every settings key in one table, which includes nothing of the game"
  actors   game/game_manager.h         "the hand and the knife reach the controller through its single instance"
  ads      game/game_manager.h         "the ad wrapper reaches the controller through its single instance"
  profile  game/game_manager.h         "the registration panel reaches the controller through its single instance"
  profile  game/pending_high_scores.h  "a registration's add joins the adds the controller keeps till the service has them"
  menu     game/pending_high_scores.h  "the start menu sends again the adds kept from earlier games")
