# vanto_add_layer(NAME DIR [DEPS ...] [EXCLUDE regex ...])
# Builds one layer from every .cpp below DIR, so that a new subsystem only adds files to its own
# folder: the objects once (NAME_objects), a shared library NAME from them for the tests and
# tools, and the same objects for programs that take the layers whole (vanto_link_layers). A
# layer with no sources yet is an interface library. Settings of the layer's own compilation
# go on NAME_objects.
function(vanto_add_layer name dir)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(rx IN LISTS L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${rx}")
  endforeach()
  if(srcs)
    # The objects take their usage requirements from the other layers' objects, never from
    # their shared libraries, so a program linking objects gets one copy of each layer.
    set(objdeps)
    foreach(d IN LISTS L_DEPS)
      if(TARGET ${d}_objects)
        list(APPEND objdeps ${d}_objects)
      else()
        list(APPEND objdeps ${d})
      endif()
    endforeach()
    add_library(${name}_objects OBJECT ${srcs})
    set_target_properties(${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_objects PUBLIC ${objdeps})
    add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# vanto_link_layers(TARGET LAYER...)
# Links the layers' objects into a program itself: no shared libraries to find, map and
# relocate at start (the shipped game). Give every layer the program needs.
function(vanto_link_layers target)
  foreach(layer IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE ${layer}_objects)
  endforeach()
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
