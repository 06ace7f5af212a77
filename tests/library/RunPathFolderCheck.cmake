# A folder that would go into a run path and holds ':' (which the loader splits there) stops the configure before any
# work, or the install before any file is written, with a text that names the folder. Everything is written below
# WORK.
# Arguments: SOURCE_DIR, BUILD_DIR (a configured build tree), GENERATOR, WORK.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/c:d)
set(_why "holds a ':', which no run path can hold")
# Each row: the folder to run in, what names the folder, the folder, then the command (blanks between its words).
set(_configure "-S ${SOURCE_DIR} -G '${GENERATOR}'")
set(_rows
  "${WORK}|The build folder|${WORK}/a:b|${_configure} -B ${WORK}/a:b"
  "${WORK}|The install prefix|${WORK}/p:q|${_configure} -B ${WORK}/plain -DCMAKE_INSTALL_PREFIX=${WORK}/p:q"
  "${WORK}|The install prefix|${WORK}/p:q|--install ${BUILD_DIR} --prefix ${WORK}/p:q"
  # A relative prefix is taken from the folder the install runs in.
  "${WORK}/c:d|The install prefix|${WORK}/c:d/dv|--install ${BUILD_DIR} --prefix dv")
foreach(_row IN LISTS _rows)
  string(REPLACE "|" ";" _fields "${_row}")
  list(POP_FRONT _fields _cwd _what _folder _arguments)
  separate_arguments(_arguments UNIX_COMMAND "${_arguments}")
  execute_process(COMMAND ${CMAKE_COMMAND} ${_arguments} WORKING_DIRECTORY ${_cwd}
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  string(REGEX REPLACE "[ \n]+" " " _text "${_err}")
  list(JOIN _arguments " " _shown)
  if(_result EQUAL 0 OR NOT _text MATCHES "${_what} '${_folder}' ${_why}")
    message(FATAL_ERROR "not stopped with the text on ${_folder} (${_result}): cmake ${_shown}\n${_out}${_err}")
  endif()
endforeach()
# Stopped first: no compiler was looked for, no file installed.
file(GLOB _compilers ${WORK}/a:b/CMakeFiles/*/CMake*Compiler.cmake ${WORK}/plain/CMakeFiles/*/CMake*Compiler.cmake)
if(_compilers OR EXISTS ${WORK}/p:q OR EXISTS ${WORK}/c:d/dv)
  message(FATAL_ERROR "work was done before the stop: ${_compilers}")
endif()
file(REMOVE_RECURSE ${WORK})
