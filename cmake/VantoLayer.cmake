# vanto_add_layer(NAME DIR [DEPS ...] [EXCLUDE regex ...])
# Builds one layer as a shared library from every .cpp below DIR, so that a new subsystem only
# adds files to its own folder. A layer with no sources yet is an interface library.
function(vanto_add_layer name dir)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(rx IN LISTS L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${rx}")
  endforeach()
  if(srcs)
    add_library(${name} SHARED ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# vanto_add_test_suite(NAME LABEL DIR LIBS...)
# One GoogleTest executable per layer; each test is its own CTest case, labelled by layer.
# Only one environment entry is given here: test discovery writes a list as separate
# arguments, so further variables (audio driver, quiet log, leak suppressions) are exported by
# test.sh and the test presets.
function(vanto_add_test_suite name label dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} vanto_sdl vanto_test_support GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES LABELS ${label}
      ENVIRONMENT "SDL_VIDEODRIVER=dummy"
    DISCOVERY_TIMEOUT 60)
endfunction()
