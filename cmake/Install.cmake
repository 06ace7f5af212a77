# What `cmake --install` puts in place:
#   lib/libdorvex.so.1.1.0   the driver (SONAME libdorvex.so.1, with the links libdorvex.so.1 and libdorvex.so)
#   lib/dorvex/              the platform stand-ins it loads (comrt, visacom, ...), in a folder of the package's own so
#                            that they cannot clash with a library of the system or of another package
#   bin/                     the registration program comrt-regsvr and the meter's simulator dorvex_sim
#   include/dorvex/          the client's headers (the public tree of cmake/PublicHeaders.cmake and the platform
#                            headers they include, VISA-COM's interfaces among them); nothing else below include/
#   lib/pkgconfig/dorvex.pc and lib/cmake/dorvex/   what pkg-config and find_package(dorvex) read
# The libraries find each other through their RUNPATH ($ORIGIN/dorvex from libdorvex, $ORIGIN within lib/dorvex);
# cmake/RunPaths.cmake sets them, in the build tree as well.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/RunPaths.cmake)

set(DORVEX_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/dorvex)
set(_dorvex_platform_runtime comrt visacom iviconfig ivicshared IviDriverTypeLib IviDmmTypeLib)
set_target_properties(dorvex PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})

install(TARGETS dorvex LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
dorvex_install_run_paths(${CMAKE_INSTALL_LIBDIR} ${DORVEX_INSTALL_PRIVATE_LIBDIR} dorvex)
install(TARGETS ${_dorvex_platform_runtime} LIBRARY DESTINATION ${DORVEX_INSTALL_PRIVATE_LIBDIR})
dorvex_install_run_paths(${DORVEX_INSTALL_PRIVATE_LIBDIR} ${DORVEX_INSTALL_PRIVATE_LIBDIR} ${_dorvex_platform_runtime})
# The registration program and the meter's simulator, for trying a client without a meter.
install(TARGETS comrt_regsvr dorvex_sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
dorvex_install_run_paths(${CMAKE_INSTALL_BINDIR} ${DORVEX_INSTALL_PRIVATE_LIBDIR} comrt_regsvr dorvex_sim)

set(DORVEX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/dorvex)
install(DIRECTORY ${DORVEX_PUBLIC_DIR}/ DESTINATION ${DORVEX_INSTALL_INCLUDEDIR})
# Only declarations a client links: the type-library tables, IviSession_* and VisaComServerRegister live in
# stand-ins of lib/dorvex that neither pkg-config nor dorvex::dorvex links, so their headers stay out. VISA-COM's
# interfaces come along for the formatted-I/O object that IDorvexSystem::get_DirectIO hands out.
foreach(_dir platform/comrt/include/comrt platform/ivi/include/ivi platform/ivicshared/include/ivicshared
             platform/visacom/include/visacom)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${_dir} DESTINATION ${DORVEX_INSTALL_INCLUDEDIR}
          PATTERN driver_typelib.h EXCLUDE PATTERN dmm_typelib.h EXCLUDE PATTERN ivisession.h EXCLUDE
          PATTERN GlobMgrTypeLib.h EXCLUDE PATTERN server.h EXCLUDE)
endforeach()

# dorvex.pc names the prefix the install goes to (`--prefix` included), so it is written when installing.
install(CODE "
  set(DORVEX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(DORVEX_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(DORVEX_PC_INCLUDEDIR \"${DORVEX_INSTALL_INCLUDEDIR}\")
  set(DORVEX_PC_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/dorvex.pc.in\" \"${CMAKE_BINARY_DIR}/install-pc/dorvex.pc\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/install-pc/dorvex.pc\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")")

# find_package(dorvex): the imported target dorvex::dorvex, found relative to the package configuration.
set(DORVEX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/dorvex)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/dorvexConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/dorvexConfig.cmake
                              INSTALL_DESTINATION ${DORVEX_INSTALL_CMAKEDIR}
                              PATH_VARS CMAKE_INSTALL_LIBDIR DORVEX_INSTALL_PRIVATE_LIBDIR DORVEX_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/dorvexConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/dorvexConfig.cmake ${CMAKE_BINARY_DIR}/package/dorvexConfigVersion.cmake
        DESTINATION ${DORVEX_INSTALL_CMAKEDIR})
