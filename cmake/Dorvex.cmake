# Project-wide compiler settings and helpers.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# g++ 12 at -O2 reports overlapping copies inside std::string's own inlined concatenation and assignment, which
# cannot overlap (a false positive of that release's -Wrestrict); later releases no longer do.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
if(DORVEX_WERROR)
  add_compile_options(-Werror)
endif()
if(DORVEX_SANITIZE AND DORVEX_TSAN)
  message(FATAL_ERROR "DORVEX_SANITIZE and DORVEX_TSAN exclude each other")
endif()
if(DORVEX_TSAN)
  set(_dorvex_san -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_dorvex_san})
  add_link_options(${_dorvex_san})
endif()
if(DORVEX_SANITIZE)
  set(_dorvex_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_dorvex_san})
  add_link_options(${_dorvex_san})
endif()

# Unity builds (DORVEX_UNITY): each target compiles its sources in batches, one translation unit a batch, which cuts
# the build of the sanitizer, ThreadSanitizer and fuzz configurations that CI makes from scratch. The plain build stays
# one file a unit, so that a developer sees each file's own warnings and missing includes. A source joins the batch of
# its neighbours, so file-local names (anonymous namespaces, static functions, macros) must not clash across the files
# of one target: see docs/layout.md.
option(DORVEX_UNITY "Build each target in batches of sources (unity build)" OFF)
set(DORVEX_UNITY_BATCH_SIZE 16 CACHE STRING "Sources a batch of a unity build")
if(DORVEX_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${DORVEX_UNITY_BATCH_SIZE})
  # g++ takes every source of a batch but the first for a header, and warns of a class there that holds a type of an
  # anonymous namespace; in a source file that is the rule, and the plain build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# Every shared library resolves each symbol it uses at its own link, against the libraries it names: an operation
# declared and never written fails to link the library itself, not the first program that loads it. None of ours takes
# a symbol from the program that loads it. The fixture of tests/rows links with the same flags.
# Only clang's sanitizer runtimes are the exception: the program links them, and an instrumented library takes their
# symbols from it (the fuzz build).
set(DORVEX_SHARED_LINK_FLAGS -Wl,--no-undefined)
if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize"))
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${DORVEX_SHARED_LINK_FLAGS}")
endif()

# dorvex_add_part(<name> [SOURCES ...] [LINKS ...])
# One folder of the driver: an object library compiled for libdorvex.so (hidden symbols), or a header-only
# interface library when it has no sources. LINKS are the folders and platform pieces below it that it uses.
function(dorvex_add_part name)
  cmake_parse_arguments(P "" "" "SOURCES;LINKS" ${ARGN})
  if(P_SOURCES)
    add_library(${name} OBJECT ${P_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${P_LINKS})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${P_LINKS})
  endif()
  set_property(GLOBAL APPEND PROPERTY DORVEX_PARTS ${name})
endfunction()

# dorvex_add_test(<name> SOURCES ... [LIBS ...] [ENV VAR=value ...])
# One GoogleTest executable; its cases are registered with CTest one by one.
function(dorvex_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # A build-local registry, so that no test writes into the user's own.
  set(_env "COMRT_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-registry" ${T_ENV})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "${_env}")
endfunction()
