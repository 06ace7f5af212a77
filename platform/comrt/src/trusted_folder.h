// Opening a folder that decides what this process loads (a folder the loader searches for a library's
// dependencies) only when no other user could change what it holds.
#pragma once

#include <comrt/trusted_file.h>

// As ComRtOpenTrustedFile, for a folder: every folder from / down to it and every link on the way is checked, and
// the folder itself must be writable by its owner alone, sticky or not, since another user who may add a name to
// it could put a library there before one is looked for. Opened: `fd` is the folder (O_PATH), `path` its absolute
// path with every link resolved. Failed with ENOTDIR when the path leads to something else.
ComRtTrustedFile ComRtOpenTrustedFolder(const std::string& path);
