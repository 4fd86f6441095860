# The browser build (Emscripten, WebGL2). Included by the top CMakeLists when configured
# with emcmake; `make web` drives it. The engine's module table (engine/CMakeLists.txt)
# builds each module in its browser form, a desktop backend swapped for engine/*/web/:
#   window, GL context, input     platform/sdl         -> platform/web
#   text shapes                   render/gl ttf_raster -> render/web canvas_raster
#   sound device                  audio/sdl_mixer_device -> audio/web (Web Audio)
#   HTTP                          net/curl_*           -> net/web (emscripten_fetch)
#   settings file                 prefs/sqlite_store   -> prefs/web (IndexedDB)
# Left out: AES and the text cipher on it (OpenSSL; nothing in play uses them), the
# developer scenes and the render demo, the embedded leaderboard service (the page talks to
# the service that served it) and the desktop harness.

# Header-only libraries by their own folders: all of /usr/include would bring the
# desktop's C library headers in.
set(QH_WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${QH_WEB_INCLUDE})
foreach(lib nlohmann glm stb)
  if(NOT EXISTS ${QH_WEB_INCLUDE}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${QH_WEB_INCLUDE}/${lib} SYMBOLIC)
  endif()
endforeach()

set(QH_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Folder the page's files are written to")

# The smallest code, optimised over the whole program: the page is fetched on phone networks.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")
set(QH_WEB_FLAGS -fwasm-exceptions -flto)
add_compile_options(${QH_WEB_FLAGS})
add_link_options(${QH_WEB_FLAGS})

# The desktop libraries the engine's table names: the browser stands in for them (Emscripten's
# own libraries, the module's web/ files), so here they are empty, or only headers.
foreach(lib SQLite::SQLite3 CURL::libcurl OpenSSL::Crypto Threads::Threads PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::FONTCONFIG)
  add_library(${lib} INTERFACE IMPORTED)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)

# Where the desktop finds these in /usr/include, every target here finds them in the folder above.
include_directories(SYSTEM ${QH_WEB_INCLUDE})
add_subdirectory(engine)

qh_sources(WEB_GAME game actors levels leaderboard profile menu ads devtools content)
list(FILTER WEB_GAME EXCLUDE REGEX "/leaderboard/embedded_leaderboard\\.cpp$")
# The text cipher is OpenSSL's, and nothing in play uses it; the developer scenes, their
# behaviours and the render demo stay on the desktop too.
list(FILTER WEB_GAME EXCLUDE REGEX "/profile/data_encryption_and_decryption_manager\\.cpp$")
list(FILTER WEB_GAME EXCLUDE REGEX "/devtools/")
list(FILTER WEB_GAME EXCLUDE REGEX "/content/scenes/dev/")
list(FILTER WEB_GAME EXCLUDE REGEX "/content/scenes/demo_scene\\.cpp$")
list(APPEND WEB_GAME ${PROJECT_SOURCE_DIR}/services/leaderboard/code_form.cpp)
add_library(qh_game STATIC ${WEB_GAME})
qh_defaults(qh_game)
# Fields the game's design names keep their names even where nothing reads them yet;
# g++ does not warn about them, clang does.
target_compile_options(qh_game PRIVATE -Wno-unused-private-field)
target_link_libraries(qh_game PUBLIC qh_engine)
include(cmake/game_settings.cmake)
qh_game_settings(qh_game)

add_executable(quickhands app/web/web_main.cpp app/options.cpp app/run_setup.cpp)
qh_defaults(quickhands)
target_link_libraries(quickhands PRIVATE qh_game)
target_compile_definitions(quickhands PRIVATE QH_SOURCE_DIR="/content")
set(QH_WEB_LINK
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sFETCH=1
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMALLOC=emmalloc
  # Every browser with WebGL2 has TextDecoder; nothing jumps or evals: less script.
  -sTEXTDECODER=2 -sSUPPORT_LONGJMP=0 -sDYNAMIC_EXECUTION=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_qh_web_type,_qh_web_escape,_qh_web_controls
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
  --pre-js ${PROJECT_SOURCE_DIR}/engine/prefs/web/settings_db.js
  --embed-file ${PROJECT_SOURCE_DIR}/content/data@/content/data)
target_link_options(quickhands PRIVATE ${QH_WEB_LINK})
set_property(TARGET quickhands APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/engine/prefs/web/settings_db.js)
set_target_properties(quickhands PROPERTIES SUFFIX ".js")

# The page's simulation as a checker of replays, run by Node (not served: it stays in the
# build tree). It reads the replay and the packaged data from the real file system.
add_executable(quickhands-verify app/web/verify_main.cpp app/verify.cpp app/options.cpp app/run_setup.cpp)
qh_defaults(quickhands-verify)
target_link_libraries(quickhands-verify PRIVATE qh_game)
target_compile_definitions(quickhands-verify PRIVATE QH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_options(quickhands-verify PRIVATE
  # Compiled at once from the file: the asynchronous way fetches it, as Node cannot a path.
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sFETCH=1 -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMALLOC=emmalloc
  -sEXPORTED_RUNTIME_METHODS=addRunDependency,removeRunDependency
  --pre-js ${PROJECT_SOURCE_DIR}/engine/prefs/web/settings_db.js)
set_target_properties(quickhands-verify PROPERTIES SUFFIX ".js")

# The page: content-hashed script and module (cached for long), their gzip forms, the
# service worker, manifest and icons, and index.html naming them (never cached).
add_custom_command(TARGET quickhands POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSITE=${QH_WEB_SITE}
          -DAPP=${PROJECT_SOURCE_DIR}/app/web -P ${PROJECT_SOURCE_DIR}/cmake/web_site.cmake
  VERBATIM)
foreach(page index.html.in sw.js.in manifest.webmanifest.in icons/icon-192.png icons/icon-512.png)
  set_property(TARGET quickhands APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/app/web/${page})
endforeach()
