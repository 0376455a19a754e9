# The build for 64-bit Windows (the `windows` preset, cross-compiled with mingw-w64): tideplay.exe,
# tidelark.scr and glimra.scr from the same program folders as the native build, against the
# system's own interface. Included by the top CMakeLists.txt instead of the native folder list.
#
# - platform/ is not built: `platform` is only the header folder, whose <winapi.h> includes the
#   system's headers on Windows, and the system's libraries; `platform_main` adds nothing but the
#   GUI subsystem, as each program has its own WinMain.
# - The generated resources (the island's sound effects, glimra's glyph sheet, cursor and icon)
#   and the content pack (which tidelark.scr carries and tideplay.exe reads beside it) are made by
#   native programs, so they come from a native build folder (TIDE_NATIVE_BUILD) in which the
#   targets island_sounds, glimra_resources and content_pack have been built; .ci/windows-build
#   does that first.
# - libsodium is a static library built for this tool chain (TIDE_SODIUM_ROOT, with include/ and
#   lib/libsodium.a); .ci/windows-build builds it from Debian's source package.
set(TIDE_NATIVE_BUILD "" CACHE PATH
    "Native build folder with the targets island_sounds, glimra_resources and content_pack built")
set(TIDE_SODIUM_ROOT "" CACHE PATH "libsodium built for this tool chain (include/, lib/libsodium.a)")

function(tide_windows_require_file path what)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${what}: ${path} is missing (run .ci/windows-build, which makes it)")
  endif()
endfunction()

if(NOT TIDE_NATIVE_BUILD)
  message(FATAL_ERROR "set TIDE_NATIVE_BUILD to a native build folder (.ci/windows-build does)")
endif()
get_filename_component(TIDE_NATIVE_BUILD ${TIDE_NATIVE_BUILD} ABSOLUTE)
set(TIDE_SOUNDS_DIR ${TIDE_NATIVE_BUILD}/content/sounds)
set(TIDE_GLYPHS_DIR ${TIDE_NATIVE_BUILD}/content/glyphs)
set(TIDE_NATIVE_PACK_DIR ${TIDE_NATIVE_BUILD}/content/pack)
tide_windows_require_file(${TIDE_SOUNDS_DIR}/WAVESFX1.WAV "the native build's sound effects")
tide_windows_require_file(${TIDE_GLYPHS_DIR}/glimra_glyphs.bmp "the native build's glyph sheet")
tide_windows_require_file(${TIDE_NATIVE_PACK_DIR}/RESOURCE.MAP "the native build's content pack")
tide_windows_require_file(${TIDE_SODIUM_ROOT}/lib/libsodium.a "libsodium for mingw-w64")

enable_language(RC)

# The system's <windows.h> otherwise defines min and max as macros, which breaks std::min and
# std::max in portable sources.
add_compile_definitions(NOMINMAX)
# Everything is linked statically, so the programs need no DLL beyond the system's own.
add_link_options(-static -static-libgcc -static-libstdc++)

# The programs see the interface headers only (<winapi.h> and the headers it includes), copied
# into the build folder: the platform layer's own extras under platform/include/platform/ are not
# on the path, so a program source that reaches for one fails this build.
set(TIDE_WINDOWS_INCLUDE ${CMAKE_BINARY_DIR}/interface)
file(GLOB tide_interface_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/include/*.h)
foreach(header IN LISTS tide_interface_headers)
  get_filename_component(name ${header} NAME)
  configure_file(${header} ${TIDE_WINDOWS_INCLUDE}/${name} COPYONLY)
endforeach()
add_library(platform INTERFACE)
target_include_directories(platform INTERFACE ${TIDE_WINDOWS_INCLUDE})
target_link_libraries(platform INTERFACE comctl32 gdi32 user32 winmm advapi32 kernel32)
add_library(platform_main INTERFACE)
target_link_libraries(platform_main INTERFACE platform)
target_link_options(platform_main INTERFACE -mwindows)

# The folders' resource scripts find the generated files in this build's content/ folder and wait
# for these targets, as natively; here the targets copy them from the native build (a file that is
# unchanged keeps its time, so the resources are compiled again only when one changed).
function(tide_windows_take_generated target from to what)
  cmake_parse_arguments(ARG "" "" "PATTERNS" ${ARGN})
  list(TRANSFORM ARG_PATTERNS PREPEND ${from}/)
  file(GLOB files LIST_DIRECTORIES false ${ARG_PATTERNS})
  file(COPY ${files} DESTINATION ${CMAKE_BINARY_DIR}/${to})
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} ${CMAKE_BINARY_DIR}/${to}
    COMMENT "Taking ${what} of ${TIDE_NATIVE_BUILD}"
    VERBATIM)
endfunction()
tide_windows_take_generated(island_sounds ${TIDE_SOUNDS_DIR} content/sounds
                            "the sound effects" PATTERNS *.WAV)
tide_windows_take_generated(glimra_resources ${TIDE_GLYPHS_DIR} content/glyphs
                            "glimra's glyph sheet, cursor and icon" PATTERNS *.bmp *.cur *.ico)
tide_windows_take_generated(content_pack ${TIDE_NATIVE_PACK_DIR} content/pack
                            "the content pack" PATTERNS RESOURCE.MAP RESOURCE.001)
set(TIDE_PACK_DIR ${CMAKE_BINARY_DIR}/content/pack)

set(SODIUM_INCLUDE_DIR ${TIDE_SODIUM_ROOT}/include CACHE PATH "" FORCE)
set(SODIUM_LIBRARY ${TIDE_SODIUM_ROOT}/lib/libsodium.a CACHE FILEPATH "" FORCE)

include(TideLayerCheck)
foreach(folder engine/base engine/archive engine/graphics engine/scripts engine/island engine/frame
               rain launcher)
  tide_require_folder(${folder})
  add_subdirectory(${folder})
endforeach()
# The static library, not its DLL import form.
target_compile_definitions(engine_frame PRIVATE SODIUM_STATIC)

# A Windows screen saver is a program whose name ends in .scr.
set_target_properties(glimra tidelark PROPERTIES SUFFIX ".scr")

# The programs and the content pack side by side in out/, as they are installed.
set(TIDE_WINDOWS_OUT ${CMAKE_BINARY_DIR}/out)
add_custom_target(windows_programs ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TIDE_WINDOWS_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tideplay> $<TARGET_FILE:tidelark>
          $<TARGET_FILE:glimra> ${TIDE_PACK_DIR}/RESOURCE.MAP ${TIDE_PACK_DIR}/RESOURCE.001
          ${TIDE_WINDOWS_OUT}
  DEPENDS tideplay tidelark glimra content_pack
  COMMENT "Collecting tideplay.exe, tidelark.scr, glimra.scr and the content pack in ${TIDE_WINDOWS_OUT}"
  VERBATIM)

# The zip to hand out: the programs, the content pack and the install note in one folder.
set(TIDE_WINDOWS_ZIP ${TIDE_WINDOWS_OUT}/tide-suite-windows.zip)
set(tide_zip_dir ${CMAKE_BINARY_DIR}/zip/tide-suite)
# The note is read on Windows, so its lines end in CR LF.
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/INSTALL.txt ${CMAKE_BINARY_DIR}/zip/INSTALL.txt
               @ONLY NEWLINE_STYLE CRLF)
add_custom_target(windows_zip ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${tide_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${tide_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${TIDE_WINDOWS_OUT}/tideplay.exe ${TIDE_WINDOWS_OUT}/tidelark.scr
          ${TIDE_WINDOWS_OUT}/glimra.scr ${TIDE_WINDOWS_OUT}/RESOURCE.MAP
          ${TIDE_WINDOWS_OUT}/RESOURCE.001 ${CMAKE_BINARY_DIR}/zip/INSTALL.txt ${tide_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TIDE_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${TIDE_WINDOWS_ZIP} --format=zip tide-suite
  DEPENDS ${CMAKE_BINARY_DIR}/zip/INSTALL.txt
  COMMENT "Packing the programs, the content pack and INSTALL.txt into ${TIDE_WINDOWS_ZIP}"
  VERBATIM)
add_dependencies(windows_zip windows_programs)
