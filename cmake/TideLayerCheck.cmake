# The layer rule for includes: a folder includes headers of its own layer and of the layers below
# it, never above. cmake/check_layers.cmake holds the table; here it runs as part of the build
# whenever a source file changes, and every library waits for it, so an include that points up
# fails the build.
file(GLOB_RECURSE tide_layer_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp
  ${PROJECT_SOURCE_DIR}/engine/*.h ${PROJECT_SOURCE_DIR}/engine/*.cpp
  ${PROJECT_SOURCE_DIR}/content/*.h ${PROJECT_SOURCE_DIR}/content/*.cpp
  ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tools/*.cpp)
set(tide_layer_stamp ${CMAKE_BINARY_DIR}/layer_check.stamp)
add_custom_command(
  OUTPUT ${tide_layer_stamp}
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${tide_layer_stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  DEPENDS ${tide_layer_sources} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking that no include points up a layer"
  VERBATIM)
add_custom_target(layer_check ALL DEPENDS ${tide_layer_stamp})
