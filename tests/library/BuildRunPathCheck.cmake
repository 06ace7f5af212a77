# Every library and program of the build tree has a clean run path (RunPathRule.cmake).
# Arguments: FILES, a file that lists the built files one a line.
include(${CMAKE_CURRENT_LIST_DIR}/RunPathRule.cmake)
file(STRINGS "${FILES}" _files)
list(LENGTH _files _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "${FILES} lists no file")
endif()
expect_clean_run_paths(${_files})
message(STATUS "${_count} built files: every run path entry is absolute or below $ORIGIN")
