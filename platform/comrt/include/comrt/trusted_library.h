// Opening a library that this process is about to load (dlopen) only when nothing it makes the loader load could be
// another user's: the library itself as comrt/trusted_file.h checks it, and through its run path (DT_RUNPATH, or
// DT_RPATH) every folder the loader would search for what it needs and each library found there, down the whole
// tree of what those load. A run path entry that is empty or relative is refused: the loader would take it from the
// current folder. What no run path holds is left to the system (the loader's default folders). LD_LIBRARY_PATH,
// which the loader searches first, is the environment's choice and is not checked here.
#pragma once

#include <comrt/trusted_file.h>

// As ComRtOpenTrustedFile, and Refused (naming the library, folder or file and why) when what the library loads
// fails the check, or when the library is no ELF shared library that can be read whole.
ComRtTrustedFile ComRtOpenTrustedLibrary(const std::string& path);
