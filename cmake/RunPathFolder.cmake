# dorvex_require_run_path_folder(<what> <path> <remedy>): stops, saying why, when <path> cannot stand in a run path.
# The loader splits a run path at ':', so a folder holding one would be read as two, the part after it relative to
# the folder a program is started from.
function(dorvex_require_run_path_folder what path remedy)
  if(path MATCHES ":")
    message(FATAL_ERROR "${what} '${path}' holds a ':', which no run path can hold: the loader splits a run path at "
                        "':' and would read the rest as a folder of its own, relative to where a program is started. "
                        "${remedy}")
  endif()
endfunction()
