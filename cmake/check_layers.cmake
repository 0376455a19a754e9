cmake_minimum_required(VERSION 3.25)
# cmake -DROOT=<source folder> [-DSTAMP=<file>] [-DFILES=<a;b>] -P check_layers.cmake
# Fails when a source file includes a project header from a layer above its own. Project headers
# are included by their path from the repository root ("engine/archive/chunk_reader.h").
#
# Each row: a folder, then the folders its files may include from (its own always included).
# Order matters: the first row whose folder starts the file's path applies.
set(rows
  "platform|platform"
  "engine/base|platform"
  "engine/archive|platform engine/base"
  "engine/graphics|platform engine/base engine/archive"
  "engine/scripts|platform engine/base engine/archive engine/graphics"
  "engine/island|platform engine/base engine/archive engine/graphics engine/scripts"
  "engine/frame|platform engine/base engine/archive engine/graphics engine/scripts engine/island"
  "launcher|platform"
  "rain|platform"
  "tools|platform engine rain tools"
  "content|platform engine tools")
# The project folders an include path can point into; anything else (<winapi.h>, the standard
# library, a file next to the includer) is not a layer question.
set(project_roots platform engine launcher rain tools content tests bench)

if(NOT FILES)
  file(GLOB_RECURSE FILES RELATIVE ${ROOT}
    ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp
    ${ROOT}/launcher/*.h ${ROOT}/launcher/*.cpp ${ROOT}/rain/*.h ${ROOT}/rain/*.cpp
    ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp ${ROOT}/content/*.h ${ROOT}/content/*.cpp)
endif()

set(failures "")
foreach(file IN LISTS FILES)
  set(allowed "")
  set(own "")
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 folder)
    list(GET fields 1 below)
    string(LENGTH "${folder}/" n)
    string(SUBSTRING "${file}" 0 ${n} head)
    if(head STREQUAL "${folder}/")
      set(own "${folder}")
      string(REPLACE " " ";" allowed "${below}")
      list(APPEND allowed "${folder}")
      break()
    endif()
  endforeach()
  if(own STREQUAL "")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(path "${CMAKE_MATCH_1}")
    string(REGEX MATCH "^[^/]+" first "${path}")
    if(NOT first IN_LIST project_roots OR NOT path MATCHES "/")
      continue()
    endif()
    set(ok FALSE)
    foreach(prefix IN LISTS allowed)
      string(LENGTH "${prefix}/" n)
      string(SUBSTRING "${path}" 0 ${n} head)
      if(head STREQUAL "${prefix}/")
        set(ok TRUE)
        break()
      endif()
    endforeach()
    if(NOT ok)
      list(APPEND failures "${file}: includes ${path}, which is not in ${own} or a layer below it")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes that point up a layer:\n  ${text}")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "")
endif()
