# Run first by `cmake --install` (and the install target): the prefix the install goes to, made absolute, since it is
# written into dorvex.pc and so into the run paths of the programs that link the driver. A relative prefix
# (`--prefix dir`, or one the configure left relative) is taken from the folder the install runs in, where CMake
# itself puts the files.
include(${CMAKE_CURRENT_LIST_DIR}/RunPathFolder.cmake)

# An empty prefix puts the files below / and writes absolute paths as it is.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "" AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  # A '..' after a linked folder leads where the kernel says, not where the text does: such a path keeps it.
  if(NOT CMAKE_INSTALL_PREFIX MATCHES "(^|/)\\.\\.(/|$)")
    cmake_path(NORMAL_PATH CMAKE_INSTALL_PREFIX)
  endif()
  string(REGEX REPLACE "(.)/$" "\\1" CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
  message(STATUS "The install prefix is ${CMAKE_INSTALL_PREFIX}")
endif()
dorvex_require_run_path_folder("The install prefix" "${CMAKE_INSTALL_PREFIX}"
                               "Programs that link the installed driver get run paths into it: give one without ':'.")
