# Installs the build into a fresh prefix, then uses it as a client would: compiles the ProgID client against the
# installed headers with pkg-config's flags, registers the installed library with the installed comrt-regsvr and
# creates the driver by its ProgID. The direct-I/O client is compiled and linked the same way (no meter here; the
# examples' test runs it against the simulator).
# The C example is built the same way with the C compiler and run on the driver's simulation.
# The layout, the libraries' run paths (none with an empty or relative entry), and the headers (each compiles alone;
# none holds the driver's implementation) are checked first.
# Last, an install to a relative prefix: every path it writes is absolute, taken from the folder the install ran in.
# Arguments: BUILD_DIR, PREFIX, VERSION, CXX, CC, CXX_FLAGS (a list), CLIENT_SOURCE, DIRECT_IO_CLIENT_SOURCE,
# C_CLIENT_SOURCE.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "failed (${_result}): ${ARGN}\n${_out}${_err}")
  endif()
  set(run_output "${_out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

# The layout: libdorvex versioned in lib/, the platform stand-ins in the package's own lib/dorvex/, headers only below
# include/dorvex/.
foreach(_file bin/comrt-regsvr bin/dorvex_sim lib/libdorvex.so lib/libdorvex.so.1 lib/libdorvex.so.${VERSION}
              lib/dorvex/libcomrt.so lib/dorvex/libvisacom.so lib/dorvex/libiviconfig.so lib/dorvex/libivicshared.so
              lib/dorvex/libIviDriverTypeLib.so lib/dorvex/libIviDmmTypeLib.so lib/pkgconfig/dorvex.pc
              lib/cmake/dorvex/dorvexConfig.cmake lib/cmake/dorvex/dorvexConfigVersion.cmake
              include/dorvex/com/interfaces/DorvexInterfaces.h include/dorvex/com/interfaces/DorvexEnums.h
              include/dorvex/com/identity/DorvexIds.h include/dorvex/comrt/com.h include/dorvex/ivi/dmm.h
              include/dorvex/dorvex.h include/dorvex/ivicshared/visatype.h include/dorvex/visacom/VisaCom.h)
  if(NOT EXISTS ${PREFIX}/${_file})
    message(FATAL_ERROR "not installed: ${_file}")
  endif()
endforeach()
# No header declares what the client's link leaves undefined (tables and functions of the stand-ins it does not link).
foreach(_file include/dorvex/ivi/dmm_typelib.h include/dorvex/ivi/driver_typelib.h include/dorvex/ivicshared/ivisession.h
              include/dorvex/visacom/GlobMgrTypeLib.h include/dorvex/visacom/server.h)
  if(EXISTS ${PREFIX}/${_file})
    message(FATAL_ERROR "installed, though no library the client links defines what it declares: ${_file}")
  endif()
endforeach()
file(GLOB _lib_entries RELATIVE ${PREFIX}/lib ${PREFIX}/lib/*)
list(SORT _lib_entries)
if(NOT _lib_entries STREQUAL "cmake;dorvex;libdorvex.so;libdorvex.so.1;libdorvex.so.${VERSION};pkgconfig")
  message(FATAL_ERROR "lib/ holds more than the driver and the package's folders: ${_lib_entries}")
endif()
file(GLOB _include_entries RELATIVE ${PREFIX}/include ${PREFIX}/include/*)
if(NOT _include_entries STREQUAL "dorvex")
  message(FATAL_ERROR "include/ holds more than include/dorvex: ${_include_entries}")
endif()

# The dynamic sections: libdorvex's SONAME, and the run paths that find the stand-ins.
function(expect_dynamic file pattern)
  run(objdump -p ${PREFIX}/${file})
  if(NOT run_output MATCHES "${pattern}")
    message(FATAL_ERROR "${file}: no match for ${pattern} in:\n${run_output}")
  endif()
endfunction()
expect_dynamic(lib/libdorvex.so.${VERSION} "SONAME +libdorvex\\.so\\.1\n")
expect_dynamic(lib/libdorvex.so.${VERSION} "RUNPATH +\\$ORIGIN/dorvex\n")
expect_dynamic(lib/dorvex/libvisacom.so "RUNPATH +\\$ORIGIN\n")
expect_dynamic(bin/comrt-regsvr "RUNPATH +\\$ORIGIN/\\.\\./lib/dorvex\n")
# No installed file carries an empty or relative run path entry.
include(${CMAKE_CURRENT_LIST_DIR}/RunPathRule.cmake)
file(GLOB_RECURSE _installed_elf LIST_DIRECTORIES false ${PREFIX}/bin/* ${PREFIX}/lib/*.so*)
list(FILTER _installed_elf EXCLUDE REGEX "/lib/pkgconfig/|/lib/cmake/")
expect_clean_run_paths(${_installed_elf})

# The headers hold declarations only: none of the member tables' macros, implementation tokens, command templates
# or coercion lists of the driver's own headers.
file(GLOB_RECURSE _headers RELATIVE ${PREFIX}/include/dorvex ${PREFIX}/include/dorvex/*)
set(_implementation_tokens "DORVEX_MEMBERS_|DORVEX_OWN_INTERFACES|DORVEX_ENUM_|DORVEX_RANGE_|DORVEX_PP_|MemberKind|MemberRow|SubInterface|RefusedByOperation|Refused\\(|CacheAware|SimulationCached|RangeCoerced|PlainNoInitCheck|\\.helpContext|\\.command|\\.reply|kPropertyValues|dorvex_ranges|%\\{")
foreach(_header IN LISTS _headers)
  file(STRINGS ${PREFIX}/include/dorvex/${_header} _hits REGEX "${_implementation_tokens}")
  if(_hits)
    message(FATAL_ERROR "include/dorvex/${_header} holds the driver's implementation:\n${_hits}")
  endif()
endforeach()

# Every installed header compiles alone in C++, dorvex.h in C99 as well: a source that includes only it.
foreach(_header IN LISTS _headers)
  file(WRITE ${PREFIX}/alone.cpp "#include <${_header}>\n")
  run(${CXX} -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I${PREFIX}/include/dorvex ${PREFIX}/alone.cpp)
endforeach()
# An older -std is told at once what the headers need: a header that does not compile as C++17 fails first with that.
foreach(_header IN LISTS _headers)
  if(_header STREQUAL "dorvex.h")
    continue()
  endif()
  file(WRITE ${PREFIX}/alone.cpp "#include <${_header}>\n")
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${PREFIX}/include/dorvex ${PREFIX}/alone.cpp
                  RESULT_VARIABLE _result ERROR_VARIABLE _err OUTPUT_QUIET)
  string(REGEX MATCH "error: [^\n]*" _first "${_err}")
  if(NOT _result EQUAL 0 AND NOT _first STREQUAL "error: #error \"the Dorvex headers need C++20 (-std=c++20)\"")
    message(FATAL_ERROR "include/dorvex/${_header} as C++17 fails first with: ${_first}")
  endif()
endforeach()
file(WRITE ${PREFIX}/alone.c "#include <dorvex.h>\n")
run(${CC} -std=c99 -pedantic-errors -Wall -Wextra -Werror -fsyntax-only -I${PREFIX}/include/dorvex ${PREFIX}/alone.c)

set(ENV{PKG_CONFIG_PATH} ${PREFIX}/lib/pkgconfig)
run(pkg-config --cflags --libs dorvex)
if(NOT run_output MATCHES "-Wl,-rpath,${PREFIX}/lib/dorvex" OR run_output MATCHES "/\\.\\./")
  message(FATAL_ERROR "dorvex.pc gives no clean run path to ${PREFIX}/lib/dorvex:\n${run_output}")
endif()
run(pkg-config --cflags dorvex)
string(STRIP "${run_output}" _cflags)
separate_arguments(_cflags UNIX_COMMAND "${_cflags}")
run(pkg-config --libs dorvex)
string(STRIP "${run_output}" _libs)
separate_arguments(_libs UNIX_COMMAND "${_libs}")
run(${CXX} -std=c++20 ${CXX_FLAGS} ${_cflags} ${CLIENT_SOURCE} -o ${PREFIX}/progid_client ${_libs})
run(${CXX} -std=c++20 -Wall -Wextra -Werror ${CXX_FLAGS} ${_cflags} ${DIRECT_IO_CLIENT_SOURCE}
    -o ${PREFIX}/direct_io_client ${_libs})

set(ENV{COMRT_REGISTRY_DIR} ${PREFIX}/registry)
run(${PREFIX}/bin/comrt-regsvr register ${PREFIX}/lib/libdorvex.so)
# It says what the registry records, the SONAME link, and not the release file it loaded.
if(NOT run_output STREQUAL "registered ${PREFIX}/lib/libdorvex.so.1 in the registry folder ${PREFIX}/registry\n")
  message(FATAL_ERROR "comrt-regsvr printed:\n${run_output}")
endif()
# The registry names the SONAME link, which an upgrade moves, never the release's own file.
file(READ ${PREFIX}/registry/HKEY_LOCAL_MACHINE.hive _hive)
string(FIND "${_hive}" "${PREFIX}/lib/libdorvex.so.1" _link)
string(FIND "${_hive}" "libdorvex.so.${VERSION}" _release)
if(_link EQUAL -1 OR NOT _release EQUAL -1)
  message(FATAL_ERROR "the registration does not name lib/libdorvex.so.1:\n${_hive}")
endif()
run(${PREFIX}/progid_client)
if(NOT run_output STREQUAL "vendor=Brevalon\nsimulate=-1\nclass=Dorvex\n")
  message(FATAL_ERROR "the installed driver answered:\n${run_output}")
endif()

run(${CC} -std=c99 ${CXX_FLAGS} ${_cflags} ${C_CLIENT_SOURCE} -o ${PREFIX}/c_client ${_libs})
run(${PREFIX}/c_client TCPIP::127.0.0.1::1::SOCKET Simulate=true)
if(NOT run_output MATCHES "^model: 7452P\nreading: 1.234 V\nreading in auto range: 1.234 V\nexpected error: status 0xBFFA0010: Dorvex: Invalid value '5000'")
  message(FATAL_ERROR "the installed C example printed:\n${run_output}")
endif()

# A relative prefix: the install takes it from the folder it runs in, where CMake puts the files, and writes only
# absolute paths: the pkg-config file (so a client's run paths), the CMake package's, the run paths of what it installs.
set(_cwd ${PREFIX}-relative)
set(_installed ${_cwd}/dv)
file(REMOVE_RECURSE ${_cwd})
file(MAKE_DIRECTORY ${_cwd})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix dv WORKING_DIRECTORY ${_cwd}
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "the install to the relative prefix dv failed (${_result}):\n${_out}${_err}")
endif()
file(STRINGS ${_installed}/lib/pkgconfig/dorvex.pc _pc_prefix REGEX "^prefix=")
if(NOT _pc_prefix STREQUAL "prefix=${_installed}")
  message(FATAL_ERROR "dorvex.pc of the install to dv says ${_pc_prefix}, not prefix=${_installed}")
endif()
set(ENV{PKG_CONFIG_PATH} ${_installed}/lib/pkgconfig)
run(pkg-config --libs dorvex)
string(REGEX MATCHALL "-rpath,[^ \n]*" _client_run_paths "${run_output}")
if(NOT _client_run_paths STREQUAL "-rpath,${_installed}/lib;-rpath,${_installed}/lib/dorvex")
  message(FATAL_ERROR "pkg-config gives a client of the install to dv the run paths: ${_client_run_paths}")
endif()
file(GLOB_RECURSE _relative_elf LIST_DIRECTORIES false ${_installed}/bin/* ${_installed}/lib/*.so*)
expect_clean_run_paths(${_relative_elf})
if(NOT IS_DIRECTORY ${_installed}/var/lib/comrt-registry)
  message(FATAL_ERROR "the install to dv made no registry folder below ${_installed}")
endif()
# What find_package(dorvex) gives a client project.
file(WRITE ${_cwd}/client/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(client NONE)
find_package(dorvex REQUIRED CONFIG PATHS ${INSTALLED} NO_DEFAULT_PATH)
foreach(_target dorvex::dorvex dorvex::comrt)
  foreach(_property IMPORTED_LOCATION INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_OPTIONS)
    get_target_property(_value ${_target} ${_property})
    if(_value)
      message(STATUS "path: ${_value}")
    endif()
  endforeach()
endforeach()
]=])
run(${CMAKE_COMMAND} -S ${_cwd}/client -B ${_cwd}/client/build -DINSTALLED=${_installed})
string(REGEX MATCHALL "-- path: [^\n]*" _package_paths "${run_output}")
list(LENGTH _package_paths _count)
if(NOT _count EQUAL 4)
  message(FATAL_ERROR "find_package(dorvex) gave no paths:\n${run_output}")
endif()
foreach(_line IN LISTS _package_paths)
  string(REGEX REPLACE "^-- path: (LINKER:-rpath,)?" "" _path "${_line}")
  string(FIND "${_path}" "${_installed}/" _at)
  if(NOT _at EQUAL 0)
    message(FATAL_ERROR "find_package(dorvex) of the install to dv gives a path outside ${_installed}: ${_line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${_cwd})
