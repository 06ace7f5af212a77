# Runs the programs FIRST and SECOND and fails unless both succeed and print the same, non-empty text.
foreach(_program FIRST SECOND)
  execute_process(COMMAND ${${_program}} RESULT_VARIABLE _result OUTPUT_VARIABLE _output_${_program})
  if(NOT _result EQUAL 0 OR _output_${_program} STREQUAL "")
    message(FATAL_ERROR "${${_program}} failed (${_result}):\n${_output_${_program}}")
  endif()
endforeach()
if(NOT _output_FIRST STREQUAL _output_SECOND)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/first.txt "${_output_FIRST}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/second.txt "${_output_SECOND}")
  execute_process(COMMAND diff -u first.txt second.txt WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                  OUTPUT_VARIABLE _diff)
  message(FATAL_ERROR "${FIRST} and ${SECOND} differ:\n${_diff}")
endif()
