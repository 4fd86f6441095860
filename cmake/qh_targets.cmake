# Helpers every target of ours uses, on the desktop and in the browser build.

# Our own code builds warning-free; third-party headers come in as system includes.
# g++ 12 raises false -Wrestrict alarms inside std::string at -O2 (GCC bug 105651);
# Emscripten's libc++ 14 has only <experimental/coroutine>, which clang flags as deprecated.
function(qh_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    $<$<CXX_COMPILER_ID:Clang>:-Wno-deprecated-experimental-coroutine>)
endfunction()
# Outside the engine, includes are from the repository root.
function(qh_defaults target)
  qh_warnings(${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Sources are picked up by folder, so adding a file needs no edit here.
function(qh_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
