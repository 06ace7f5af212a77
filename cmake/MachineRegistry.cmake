# The registry stand-in's machine-wide folder (HKEY_LOCAL_MACHINE): every user of the machine reads it, its owner
# writes it. A relative path lies below the install prefix, and libcomrt finds it from the folder it is installed
# in, so that an install to any prefix (cmake --install --prefix <dir>) serves that prefix; an absolute one (a system
# package: /var/lib/comrt-registry) is used as it stands.
include(GNUInstallDirs)
set(COMRT_MACHINE_REGISTRY_DIR "${CMAKE_INSTALL_LOCALSTATEDIR}/lib/comrt-registry" CACHE STRING
    "The registry's machine-wide folder: relative to the install prefix, or absolute")
# The folder below the prefix that libcomrt is installed in.
if(NOT DEFINED COMRT_INSTALL_LIBDIR)
  set(COMRT_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR})
endif()

if(IS_ABSOLUTE "${COMRT_MACHINE_REGISTRY_DIR}")
  set(_comrt_machine_registry "${COMRT_MACHINE_REGISTRY_DIR}")
else()
  file(RELATIVE_PATH _comrt_machine_registry /prefix/${COMRT_INSTALL_LIBDIR} /prefix/${COMRT_MACHINE_REGISTRY_DIR})
endif()
target_compile_definitions(comrt PRIVATE COMRT_MACHINE_REGISTRY_DIR="${_comrt_machine_registry}")

# The install makes the folder, empty; the first machine-wide registration writes its hive.
install(DIRECTORY DESTINATION ${COMRT_MACHINE_REGISTRY_DIR})
