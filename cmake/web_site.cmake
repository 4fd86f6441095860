# Writes the page's files into SITE from the build in BUILD: quickhands.<hash>.js and
# .wasm, index.html naming them, the service worker sw.js that keeps them for offline play,
# the manifest and its icons (from APP, the page's source folder), each text file with its
# gzip form beside it (zopfli's, the smallest; the service sends it when it is newer than the
# file and made from its bytes, else compresses the file itself).
#
# A tab that started loading the previous build must still find its files after a
# redeploy: a build's hashed files stay for a day after a newer build replaced them (the
# hidden .retired file says since when), and only then are they removed.
cmake_minimum_required(VERSION 3.20)
file(MAKE_DIRECTORY ${SITE})

function(qh_compress file)
  execute_process(COMMAND zopfli ${file} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zopfli failed on ${file}")
  endif()
endfunction()

string(TIMESTAMP now "%s" UTC)
set(kept_for 86400)

set(current)
set(QH_BUILD_ID)
foreach(kind js wasm)
  file(SHA256 ${BUILD}/quickhands.${kind} sum)
  string(SUBSTRING ${sum} 0 12 sum)
  string(APPEND QH_BUILD_ID ${sum})
  set(name quickhands.${sum}.${kind})
  list(APPEND current ${name})
  string(TOUPPER ${kind} KIND)
  set(QH_${KIND} ${name})
  file(SIZE ${BUILD}/quickhands.${kind} QH_${KIND}_BYTES)
  if(NOT EXISTS ${SITE}/${name})
    file(COPY_FILE ${BUILD}/quickhands.${kind} ${SITE}/${name})
  endif()
  qh_compress(${SITE}/${name})
endforeach()

# Each line of .retired: "<seconds since 1970> <name>", when that file stopped being current.
if(EXISTS ${SITE}/.retired)
  file(STRINGS ${SITE}/.retired lines)
  foreach(line ${lines})
    if(line MATCHES "^([0-9]+) (.+)$")
      set(since_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()
set(retired "")
file(GLOB old RELATIVE ${SITE} ${SITE}/quickhands.*.js ${SITE}/quickhands.*.wasm)
foreach(name ${old})
  if(name IN_LIST current)
    continue()
  endif()
  if(DEFINED since_${name})
    set(since ${since_${name}})
  else()
    set(since ${now})
  endif()
  math(EXPR age "${now} - ${since}")
  if(age GREATER_EQUAL kept_for)
    file(REMOVE ${SITE}/${name} ${SITE}/${name}.gz)
  else()
    string(APPEND retired "${since} ${name}\n")
  endif()
endforeach()
file(WRITE ${SITE}/.retired "${retired}")

foreach(icon icon-192.png icon-512.png)
  file(COPY_FILE ${APP}/icons/${icon} ${SITE}/${icon} ONLY_IF_DIFFERENT)
endforeach()
foreach(page index.html sw.js manifest.webmanifest)
  configure_file(${APP}/${page}.in ${SITE}/${page} @ONLY)
  qh_compress(${SITE}/${page})
endforeach()
