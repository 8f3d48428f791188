# The JNI form of the plugin bridge (framework/ads/KDJniBridge.*) and its Java side (java/).
# Optional: without a JDK the bridge is left out and its tests skip.
find_package(Java 11 COMPONENTS Development QUIET)
# FindJNI looks for a JDK by JAVA_HOME and a list of known places; the javac found above names
# the one to use when JAVA_HOME is not set.
if(Java_FOUND AND NOT DEFINED ENV{JAVA_HOME} AND NOT JAVA_HOME)
  get_filename_component(_kd_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(_kd_jdk "${_kd_javac}" DIRECTORY)
  get_filename_component(_kd_jdk "${_kd_jdk}" DIRECTORY)
  set(JAVA_HOME "${_kd_jdk}")
endif()
find_package(JNI QUIET COMPONENTS JVM)
if(Java_FOUND AND JNI_FOUND AND TARGET kordo)
  include(UseJava)
  message(STATUS "JNI plugin bridge: on (${JNI_INCLUDE_DIRS})")
  # Headers only: the device's VM is handed to the bridge, so the layer never links libjvm.
  target_compile_definitions(kordo PUBLIC KORDO_HAS_JNI=1)
  target_include_directories(kordo PUBLIC ${JNI_INCLUDE_DIRS})
  file(GLOB_RECURSE _kd_java_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/java/*.java)
  add_jar(kdplugin_standin SOURCES ${_kd_java_sources} OUTPUT_DIR ${PROJECT_BINARY_DIR}/java)
  if(TARGET framework_tests)
    get_target_property(_kd_jar kdplugin_standin JAR_FILE)
    add_dependencies(framework_tests kdplugin_standin)
    target_compile_definitions(framework_tests PRIVATE KORDO_TEST_JAR="${_kd_jar}")
    target_link_libraries(framework_tests PRIVATE ${JAVA_JVM_LIBRARY})
  endif()
else()
  message(STATUS "JNI plugin bridge: off (no JDK found)")
endif()
