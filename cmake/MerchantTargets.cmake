# One library per folder (static unless BUILD_SHARED_LIBS asks otherwise) and one GoogleTest binary
# per library.
# Sources are globbed per folder (not recursively), so adding a file needs no edit here.
# A folder without sources yet gives an interface library, so its dependents still configure.

# mz_library(<name> [STATIC] [DEPS <targets...>]): STATIC keeps a library static in a shared build;
# the test helpers need it, as they carry GoogleTest's static library, whose globals a second shared
# copy would destroy twice.
function(mz_library name)
  cmake_parse_arguments(ARG "STATIC" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    if(ARG_STATIC)
      add_library(${name} STATIC ${sources})
    else()
      add_library(${name} ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# mz_tests(<name> [DEPS <targets...>])
function(mz_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mz_test_main mz_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE MZ_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS ${name})
endfunction()
