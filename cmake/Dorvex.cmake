# Project-wide compiler settings and helpers.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(DORVEX_WERROR)
  add_compile_options(-Werror)
endif()
if(DORVEX_SANITIZE)
  set(_dorvex_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_dorvex_san})
  add_link_options(${_dorvex_san})
endif()

# Adds every direct sub-folder of <parent> that has a CMakeLists.txt.
function(dorvex_add_subdirectories parent)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${parent}
       ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/${_child}/CMakeLists.txt)
      add_subdirectory(${parent}/${_child})
    endif()
  endforeach()
endfunction()

# dorvex_add_test(<name> SOURCES ... [LIBS ...] [ENV VAR=value ...])
# One GoogleTest executable; its cases are registered with CTest one by one.
function(dorvex_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  # A suite whose sources are not all there yet (being written) is left out loudly rather
  # than breaking the configuration of the whole tree.
  foreach(_src IN LISTS T_SOURCES)
    if(NOT IS_ABSOLUTE ${_src} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_src})
      if(DORVEX_REQUIRE_ALL_TESTS)
        message(FATAL_ERROR "${name}: missing source ${_src}")
      endif()
      message(WARNING "${name}: missing source ${_src}; suite left out")
      return()
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # A build-local registry, so that no test writes into the user's own.
  set(_env "COMRT_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-registry" ${T_ENV})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "${_env}")
endfunction()
