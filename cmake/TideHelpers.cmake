# Small helpers shared by the folders' CMakeLists.

# tide_library(NAME <target> [LIBS <targets...>])
# A static library of every .cpp in the calling folder (not its subfolders).
function(tide_library)
  cmake_parse_arguments(ARG "" "NAME" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
  # Nothing is compiled before the includes have passed the layer check.
  if(TARGET layer_check)
    add_dependencies(${ARG_NAME} layer_check)
  endif()
endfunction()

# tide_test_folder(NAME <exe> LIBS <targets...>)
# One GoogleTest program of every .cpp in the calling folder, registered with ctest.
function(tide_test_folder)
  cmake_parse_arguments(ARG "" "NAME" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TIDE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()
include(TideResources)

# tide_require_folder(<folder>)
# Stops the configuration when a folder named in a layer list does not exist, so that a mistyped
# or not yet written folder never silently drops a layer.
function(tide_require_folder folder)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: the listed folder ${folder} has no "
                        "CMakeLists.txt (list folders only once they exist)")
  endif()
endfunction()
