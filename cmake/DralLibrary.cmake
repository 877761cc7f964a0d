# dral_library(<target> [DEPS <targets...>])
# Builds every .cpp under the calling folder (sub-folders included) into one
# static library. Includes are written from the repository root
# ("engine/core/value.h"), so every target exports the root as include path.
function(dral_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# dral_test_suite(<name> <source folder> [DEPS <targets...>])
# One GoogleTest program per test folder; every .cpp in it joins the program, with the test
# environment that opens the type layers (tests/fixtures/type_layers_environment.cpp).
function(dral_test_suite name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} dral_test_environment GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE DRAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Rows are named by their generator; the printed row would only lengthen CTest's names.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
