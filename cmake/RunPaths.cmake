# The run paths of the files that are installed. CMake's own way leaves empty entries in the build tree: to make room
# for the installed run path it pads the build tree's with ':' (one after the last entry at the least, all of it when
# the file needs no folder there), and the loader reads an empty entry as the current folder. So CMake writes no run
# path of its own into these files: in the build tree each carries the absolute folders of the project's libraries it
# loads, and the install writes the installed file's run path into the room those leave.

# <out>: the folders of the project's shared libraries that <target> links, directly or through the libraries it links.
function(_dorvex_linked_library_dirs target out)
  set(_dirs "")
  set(_seen "")
  get_target_property(_queue ${target} LINK_LIBRARIES)
  if(NOT _queue)
    set(_queue "")
  endif()
  while(_queue)
    list(POP_FRONT _queue _item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
    # Not a target of this project (a system library, an imported target) or a marker of where a link was made.
    if(NOT TARGET "${_item}" OR _item IN_LIST _seen)
      continue()
    endif()
    get_target_property(_imported ${_item} IMPORTED)
    if(_imported)
      continue()
    endif()
    list(APPEND _seen ${_item})
    get_target_property(_type ${_item} TYPE)
    if(_type STREQUAL "SHARED_LIBRARY")
      get_target_property(_dir ${_item} LIBRARY_OUTPUT_DIRECTORY)
      if(NOT _dir)
        get_target_property(_dir ${_item} BINARY_DIR)
      endif()
      list(APPEND _dirs ${_dir})
    endif()
    get_target_property(_next ${_item} INTERFACE_LINK_LIBRARIES)
    if(_next)
      list(APPEND _queue ${_next})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES _dirs)
  set(${out} "${_dirs}" PARENT_SCOPE)
endfunction()

# dorvex_install_run_paths(<destination> <private libdir> <target>...)
# For targets installed to <destination> (below the prefix) that find the project's libraries in <private libdir>:
# the build tree's run path, and the installed one ($ORIGIN and the way from <destination> to <private libdir>) that
# the install writes. A target that links none of the project's libraries has no run path in either tree. Call it
# after the targets' install().
function(dorvex_install_run_paths destination private_libdir)
  file(RELATIVE_PATH _way /prefix/${destination} /prefix/${private_libdir})
  set(_installed "$ORIGIN")
  if(_way)
    string(APPEND _installed "/${_way}")
  endif()
  foreach(_target IN LISTS ARGN)
    set_target_properties(${_target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "")
    _dorvex_linked_library_dirs(${_target} _dirs)
    if(NOT _dirs)
      continue()
    endif()
    list(JOIN _dirs ":" _build)
    # The installed run path is written in place, so the build tree's must be as long: trailing slashes keep the
    # last folder the same folder. One at least: the linker may let another string share the run path's tail, which
    # the rewrite would cut, and no name ends in a slash.
    string(APPEND _build "/")
    string(LENGTH "${_build}" _build_length)
    string(LENGTH "${_installed}" _installed_length)
    while(_build_length LESS _installed_length)
      string(APPEND _build "/")
      math(EXPR _build_length "${_build_length} + 1")
    endwhile()
    target_link_options(${_target} PRIVATE "LINKER:-rpath,${_build}")
    install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${_target}>\"
                                  NEW_RPATH \"\\${_installed}\")")
  endforeach()
endfunction()
