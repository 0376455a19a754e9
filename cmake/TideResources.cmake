# tide_add_resources(<target> <script.rc> [INCLUDE_DIRS <folders...>] [DEPENDS <targets or files...>])
# Compiles a resource script with tiderc into a source that is built into <target> (a program:
# the generated source registers the resource table when the program starts). The script, the
# headers it includes and every file it names are dependencies; a file that is missing stops the
# build with the script's file and line. DEPENDS names what the script's files are made by, so that
# the resources are compiled after them (and again when they change).
function(tide_add_resources target script)
  cmake_parse_arguments(ARG "" "" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  get_filename_component(script_path ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(script_name ${script} NAME_WE)
  # On Windows the system's resource compiler (windres) compiles the same script into an object
  # that is linked into the program. It looks for the files a script names on the include path, so
  # the script's own folder is on it. The headers the script includes are listed by windres's
  # preprocessor in a depfile; DEPENDS works as natively (a target named there is built first and
  # its program is a dependency; a generator expression such as $<TARGET_FILE:...> is evaluated).
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    get_filename_component(script_dir ${script_path} DIRECTORY)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_resources.o)
    set(includes -I ${TIDE_WINDOWS_INCLUDE} -I ${script_dir})
    set(files)
    foreach(dir IN LISTS ARG_INCLUDE_DIRS)
      get_filename_component(dir_path ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND includes -I ${dir_path})
      # The preprocessor lists headers only, not the files a script names, so the files of the
      # extra folders (generated ones) are dependencies too: a change compiles again. A build
      # folder's own bookkeeping is left out.
      file(GLOB dir_files LIST_DIRECTORIES false ${dir_path}/*)
      list(FILTER dir_files EXCLUDE REGEX "/(Makefile|[^/]*\\.cmake|[^/]*_resources\\.o(\\.d)?)$")
      list(APPEND files ${dir_files})
    endforeach()
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_RC_COMPILER} -O coff ${includes}
              --preprocessor-arg=-MD --preprocessor-arg=-MT --preprocessor-arg=${out}
              --preprocessor-arg=-MF --preprocessor-arg=${out}.d
              -i ${script_path} -o ${out}
      DEPENDS ${script_path} ${files} ${ARG_DEPENDS}
      DEPFILE ${out}.d
      COMMENT "Compiling resources ${script}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
    return()
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_resources.cpp)
  # The platform's headers give resource scripts the window, dialog and control constants.
  set(includes -I ${PROJECT_SOURCE_DIR}/platform/include)
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    get_filename_component(dir_path ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND includes -I ${dir_path})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND tiderc ${includes} -o ${out} --depfile ${out}.d ${script_path}
    DEPENDS tiderc ${script_path} ${ARG_DEPENDS}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
