// Opening a folder that decides what this process loads (a folder the loader searches for a library's
// dependencies) only when no other user could change what it holds.
#pragma once

#include <comrt/trusted_file.h>

#include <string>
#include <vector>

// As ComRtOpenTrustedFile, for a folder: every folder from / down to it and every link on the way is checked, and
// the folder itself must be writable by its owner alone, sticky or not, since another user who may add a name to
// it could put a library there before one is looked for. Opened: `fd` is the folder (O_PATH), `path` its absolute
// path with every link resolved. Failed with ENOTDIR when the path leads to something else.
ComRtTrustedFile ComRtOpenTrustedFolder(const std::string& path);

// As ComRtOpenTrustedFolder, for a folder this process is to make when it does not exist: Opened with the deepest
// folder of `path` that exists (only its owner may add names to it), and `missing` the names still to make below it
// in order (empty when the whole path exists).
ComRtTrustedFile ComRtOpenTrustedFolderToMake(const std::string& path, std::vector<std::string>& missing);
