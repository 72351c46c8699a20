# Helpers shared by every folder of the suite.
#
#   suite_library(DEPS <targets...> [NAME <name>])
#     One library from the *.cpp files of the current folder (main.cpp excluded).
#     The target is named after the folder: platform/text -> platform_text.
#     Tests: every tests/*_test.cpp becomes one GoogleTest executable linked
#     with the library; tests/data is handed in as TEST_DATA_DIR.
#
#   suite_program(<name> SOURCES <files...> DEPS <targets...>)
#     A program of the suite.
#
# With SUITE_HOSTILE_ONLY (the sanitizer build of scripts/test) only the tests
# of parsers against hostile input are built: test files whose name holds
# "hostile" or "feindlich", and the fuzz corpus runners. Libraries and
# programs are then built only as those tests need them.

function(_suite_folder_name out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(_suite_label out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  set(${out} ${top} PARENT_SCOPE)
endfunction()

function(suite_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  if(ARG_NAME)
    set(name ${ARG_NAME})
  else()
    _suite_folder_name(name)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(SUITE_HOSTILE_ONLY)
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC OFF AUTORCC ON)
  suite_tests(${name} DEPS ${ARG_TEST_DEPS})
endfunction()

function(suite_tests lib)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  _suite_label(label)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(SUITE_HOSTILE_ONLY)
    list(FILTER tests INCLUDE REGEX "(hostile|feindlich)[^/]*_test\\.cpp$")
  endif()
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_helper.cpp)
  foreach(test IN LISTS tests)
    get_filename_component(stem ${test} NAME_WE)
    set(exe ${lib}_${stem})
    add_executable(${exe} ${test} ${helpers})
    target_link_libraries(${exe} PRIVATE ${lib} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
      TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    set_target_properties(${exe} PROPERTIES AUTOMOC ON)
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label}
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  endforeach()
endfunction()

function(suite_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(SUITE_HOSTILE_ONLY)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    add_executable(${name} ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()
