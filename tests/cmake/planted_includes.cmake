# The build refuses includes against the direction. On a copy of the tree: a "../" include
# in the engine and an upward include in the game each stop the direction check with their
# reason, and a header that reaches a module its row does not name stops its module's
# header check, though no file of the module includes it.
# cmake -DSOURCE=<tree> -DWORK=<scratch folder> -DCXX=<compiler> -P planted_includes.cmake
set(copy ${WORK}/tree)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${copy})
execute_process(COMMAND git -C ${SOURCE} ls-files -z --cached --others --exclude-standard
                COMMAND tar -C ${SOURCE} --null -T - -cf -
                COMMAND tar -C ${copy} -xf -
                RESULTS_VARIABLE copied)
if(NOT copied MATCHES "^0;0;0$")
  message(FATAL_ERROR "cannot copy the tree (${copied}): the test needs a git checkout")
endif()

file(APPEND ${copy}/engine/core/time.cpp "#include \"../render/renderer.h\"\n")
file(APPEND ${copy}/levels/game_data.h "#include \"menu/start_script.h\"\n")
file(WRITE ${copy}/engine/input/planted.h "#pragma once\n#include \"engine/core/log.h\"\n")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${copy}/build -DCMAKE_BUILD_TYPE=Release
                        -DCMAKE_CXX_COMPILER=${CXX} -DQH_BUILD_BENCHMARKS=OFF
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the copy does not configure:\n${out}")
endif()

# Builds `target` of the copy, which must fail and say each of the texts after it.
function(expect_refused target)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${copy}/build --target ${target} -j 2
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${target} built in spite of the planted includes:\n${out}")
  endif()
  foreach(text ${ARGN})
    string(FIND "${out}" "${text}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${target} failed without saying \"${text}\":\n${out}")
    endif()
  endforeach()
endfunction()

expect_refused(include_direction
  "engine/core/time.cpp includes \"../render/renderer.h\""
  "levels/game_data.h includes \"menu/start_script.h\": levels/ may include only the folders below it"
  "2 includes go against the direction")
expect_refused(qh_engine_input_headers "engine/core/log.h: No such file or directory")
file(REMOVE_RECURSE ${WORK})
