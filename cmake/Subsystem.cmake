# vx_subsystem(<name> [DEPS <libs...>])
# Builds the static library vx_<name> from every .cpp in the calling folder (and its
# sub-folders other than those listed in EXCLUDE_DIRS). A folder without sources yet
# becomes an interface library, so later issues only add files.
function(vx_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(sources)
    add_library(vx_${name} STATIC ${sources})
    target_include_directories(vx_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vx_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(vx_${name} INTERFACE)
    target_include_directories(vx_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vx_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vx_test(<name> DIR <folder under tests/> DEPS <libs...>)
# One GoogleTest executable per tests/ folder, from every .cpp in it.
function(vx_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VX_BIN=${CMAKE_BINARY_DIR}/bin;VX_SOURCE=${PROJECT_SOURCE_DIR}")
endfunction()
