# Installs the build into a fresh prefix, then uses it as a client would: compiles the ProgID client against the
# installed headers with pkg-config's flags, registers the installed library with the installed comrt-regsvr and
# creates the driver by its ProgID.
# The C example is built the same way with the C compiler and run on the driver's simulation.
# Arguments: BUILD_DIR, PREFIX, CXX, CC, CXX_FLAGS (a list), CLIENT_SOURCE, C_CLIENT_SOURCE.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "failed (${_result}): ${ARGN}\n${_out}${_err}")
  endif()
  set(run_output "${_out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

foreach(_file bin/comrt-regsvr lib/libdorvex.so lib/libcomrt.so lib/libvisacom.so lib/libiviconfig.so
              lib/libivicshared.so lib/pkgconfig/dorvex.pc include/dorvex/com/interfaces/DorvexInterfaces.h
              include/dorvex/com/identity/DorvexIds.h include/dorvex/comrt/com.h include/dorvex/ivi/dmm.h
              include/dorvex/dorvex.h include/dorvex/ivicshared/visatype.h)
  if(NOT EXISTS ${PREFIX}/${_file})
    message(FATAL_ERROR "not installed: ${_file}")
  endif()
endforeach()

set(ENV{PKG_CONFIG_PATH} ${PREFIX}/lib/pkgconfig)
run(pkg-config --cflags dorvex)
string(STRIP "${run_output}" _cflags)
separate_arguments(_cflags UNIX_COMMAND "${_cflags}")
run(pkg-config --libs dorvex)
string(STRIP "${run_output}" _libs)
separate_arguments(_libs UNIX_COMMAND "${_libs}")
run(${CXX} -std=c++20 ${CXX_FLAGS} ${_cflags} ${CLIENT_SOURCE} -o ${PREFIX}/progid_client ${_libs})

set(ENV{COMRT_REGISTRY_DIR} ${PREFIX}/registry)
run(${PREFIX}/bin/comrt-regsvr register ${PREFIX}/lib/libdorvex.so)
run(${PREFIX}/progid_client)
if(NOT run_output STREQUAL "vendor=Brevalon\nsimulate=-1\nclass=Dorvex\n")
  message(FATAL_ERROR "the installed driver answered:\n${run_output}")
endif()

run(${CC} -std=c99 ${CXX_FLAGS} ${_cflags} ${C_CLIENT_SOURCE} -o ${PREFIX}/c_client ${_libs})
run(${PREFIX}/c_client TCPIP::127.0.0.1::1::SOCKET Simulate=true)
if(NOT run_output MATCHES "^model: 7452P\nreading: 1.234 V\nreading in auto range: 1.234 V\nexpected error: status 0xBFFA0010: Dorvex: Invalid value '5000'")
  message(FATAL_ERROR "the installed C example printed:\n${run_output}")
endif()
