# The browser build (Emscripten, WebGL2). Included by the top CMakeLists when configured
# with emcmake; `make web` drives it. Only the engine modules that run in a page are
# built, each desktop backend swapped for its web form (engine/*/web/):
#   window, GL context, input     platform/sdl         -> platform/web
#   text shapes                   render/gl ttf_raster -> render/web canvas_raster
#   sound                         audio/mixer          -> audio/web (Web Audio)
#   HTTP                          net/curl_*           -> net/web (emscripten_fetch)
#   settings file                 prefs/sqlite_store   -> prefs/web (local storage)
# Left out: AES (OpenSSL; the game does not use it), the embedded leaderboard service
# (the page talks to the service that served it) and the desktop harness.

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

set(QH_WEB_FLAGS -fwasm-exceptions)
add_compile_options(${QH_WEB_FLAGS})
add_link_options(${QH_WEB_FLAGS})

function(qh_web_defaults target)
  # libc++ 14 has only <experimental/coroutine>, which clang flags as deprecated.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-deprecated-experimental-coroutine)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_include_directories(${target} SYSTEM PUBLIC ${QH_WEB_INCLUDE})
  target_compile_definitions(${target} PUBLIC GLM_FORCE_CXX17 GLM_ENABLE_EXPERIMENTAL)
endfunction()

function(qh_web_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

qh_web_sources(WEB_ENGINE engine)
list(FILTER WEB_ENGINE EXCLUDE REGEX "/engine/platform/sdl/")
list(FILTER WEB_ENGINE EXCLUDE REGEX "/engine/net/curl_[a-z_]*\\.cpp$")
list(FILTER WEB_ENGINE EXCLUDE REGEX "/engine/prefs/sqlite_store\\.cpp$")
list(FILTER WEB_ENGINE EXCLUDE REGEX "/engine/audio/mixer\\.cpp$")
list(FILTER WEB_ENGINE EXCLUDE REGEX "/engine/render/gl/ttf_raster\\.cpp$")
list(FILTER WEB_ENGINE EXCLUDE REGEX "/engine/text/aes\\.cpp$")
add_library(qh_engine STATIC ${WEB_ENGINE})
qh_web_defaults(qh_engine)

qh_web_sources(WEB_GAME game actors levels leaderboard profile menu ads devtools content)
list(FILTER WEB_GAME EXCLUDE REGEX "/leaderboard/embedded_leaderboard\\.cpp$")
list(APPEND WEB_GAME ${PROJECT_SOURCE_DIR}/services/leaderboard/code_form.cpp)
add_library(qh_game STATIC ${WEB_GAME})
qh_web_defaults(qh_game)
# Fields the game's design names keep their names even where nothing reads them yet;
# g++ does not warn about them, clang does.
target_compile_options(qh_game PRIVATE -Wno-unused-private-field)
target_link_libraries(qh_game PUBLIC qh_engine)

add_executable(quickhands app/web/web_main.cpp app/options.cpp app/run_setup.cpp)
qh_web_defaults(quickhands)
target_link_libraries(quickhands PRIVATE qh_game)
target_compile_definitions(quickhands PRIVATE QH_SOURCE_DIR="/content")
set(QH_WEB_LINK
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sFETCH=1
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_qh_web_type,_qh_web_escape
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
  --embed-file ${PROJECT_SOURCE_DIR}/content/data@/content/data)
target_link_options(quickhands PRIVATE ${QH_WEB_LINK})
set_target_properties(quickhands PROPERTIES SUFFIX ".js")

# The page: content-hashed script and module (cached for long), their gzip forms, and
# index.html naming them (never cached).
add_custom_command(TARGET quickhands POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSITE=${QH_WEB_SITE}
          -DPAGE=${PROJECT_SOURCE_DIR}/app/web/index.html.in -P ${PROJECT_SOURCE_DIR}/cmake/web_site.cmake
  VERBATIM)
