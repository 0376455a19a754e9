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
  # On Windows the system's resource compiler (windres) compiles the same script into the program;
  # it looks for the files a script names on the include path, so the script's own folder is on it.
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    get_filename_component(script_dir ${script_path} DIRECTORY)
    set(dirs ${TIDE_WINDOWS_INCLUDE} ${script_dir})
    set(files)
    foreach(dir IN LISTS ARG_INCLUDE_DIRS)
      get_filename_component(dir_path ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND dirs ${dir_path})
      # The files of the extra folders (generated ones) are compiled in: a change compiles again.
      file(GLOB dir_files LIST_DIRECTORIES false ${dir_path}/*)
      list(APPEND files ${dir_files})
    endforeach()
    set_property(SOURCE ${script_path} APPEND PROPERTY INCLUDE_DIRECTORIES ${dirs})
    set_property(SOURCE ${script_path} APPEND PROPERTY OBJECT_DEPENDS ${files})
    target_sources(${target} PRIVATE ${script_path})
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
