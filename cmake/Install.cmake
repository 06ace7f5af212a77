# What `cmake --install` puts in place: libdorvex.so with the platform stand-ins it loads, the registration program,
# the simulator, the headers a client compiles against (below include/dorvex, with the platform headers they include) and the
# pkg-config file dorvex.pc. The installed libraries find each other through their RUNPATH ($ORIGIN).
include(GNUInstallDirs)

# The C++ client's headers: the driver's interfaces, enumerations and identities.
set(DORVEX_PUBLIC_HEADERS
    com/identity/DorvexIds.h
    com/identity/DorvexErrorCodes.h
    com/interfaces/DorvexInterfaces.h
    com/interfaces/DorvexEnums.h
    com/interfaces/DorvexRangeTable.h
    com/interfaces/DorvexRanges.h
    com/interfaces/DorvexMembers.h
    com/interfaces/DorvexLibrary.h
    com/interfaces/MemberMacros.h)
# The C client's headers, installed beside the folders so that C code includes <dorvex.h>.
set(DORVEX_C_PUBLIC_HEADERS c_api/include/dorvex.h)
# The platform headers that the public headers include, by their library's folder.
set(DORVEX_PUBLIC_PLATFORM_HEADER_DIRS platform/comrt/include/comrt platform/ivi/include/ivi
                                       platform/ivicshared/include/ivicshared)

set(_dorvex_runtime dorvex comrt visacom iviconfig ivicshared IviDriverTypeLib IviDmmTypeLib)
set_target_properties(${_dorvex_runtime} PROPERTIES INSTALL_RPATH "$ORIGIN")
file(RELATIVE_PATH _dorvex_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(comrt_regsvr PROPERTIES INSTALL_RPATH "$ORIGIN/${_dorvex_bin_to_lib}")

install(TARGETS ${_dorvex_runtime} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The registration program and the meter's simulator, for trying a client without a meter.
install(TARGETS comrt_regsvr dorvex_sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(_header IN LISTS DORVEX_PUBLIC_HEADERS)
  get_filename_component(_dir ${_header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${_header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dorvex/${_dir})
endforeach()
foreach(_header IN LISTS DORVEX_C_PUBLIC_HEADERS)
  install(FILES ${PROJECT_SOURCE_DIR}/${_header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dorvex)
endforeach()
foreach(_dir IN LISTS DORVEX_PUBLIC_PLATFORM_HEADER_DIRS)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${_dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dorvex)
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/dorvex.pc.in ${CMAKE_BINARY_DIR}/dorvex.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dorvex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
