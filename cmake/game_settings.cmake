# The game's build settings, the same for the desktop and the browser build.
function(qh_game_settings target)
  # The ad unit of each slot; the defaults are the house network's own units.
  set(QH_AD_UNIT_BANNER "house-banner" CACHE STRING "Ad unit identifier of the banner slot")
  set(QH_AD_UNIT_INTERSTITIAL "house-interstitial" CACHE STRING "Ad unit identifier of the interstitial slot")
  set(QH_AD_UNIT_REWARDED "house-rewarded" CACHE STRING "Ad unit identifier of the rewarded-video slot")
  target_compile_definitions(${target} PRIVATE QH_AD_UNIT_BANNER="${QH_AD_UNIT_BANNER}"
    QH_AD_UNIT_INTERSTITIAL="${QH_AD_UNIT_INTERSTITIAL}" QH_AD_UNIT_REWARDED="${QH_AD_UNIT_REWARDED}")

  # The text cipher's built-in key: its UTF-8 bytes are the AES key (16, 24 or 32 of them).
  set(QH_CIPHER_KEY "70809270829078097820907080927082" CACHE STRING "Built-in key of the text cipher")
  string(LENGTH "${QH_CIPHER_KEY}" QH_CIPHER_KEY_LENGTH)
  if(NOT QH_CIPHER_KEY MATCHES "^[0-9A-Za-z]+$" OR NOT QH_CIPHER_KEY_LENGTH MATCHES "^(16|24|32)$")
    message(FATAL_ERROR "QH_CIPHER_KEY must be 16, 24 or 32 letters or digits")
  endif()
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/profile/data_encryption_and_decryption_manager.cpp
               APPEND PROPERTY COMPILE_DEFINITIONS "QH_CIPHER_KEY=\"${QH_CIPHER_KEY}\"")
endfunction()
