// The folder a change of a hive works in: opened once and checked, and made first, with the missing folders above
// it, when it does not exist. Every later step of the change goes through that descriptor, never through the path
// again: whoever may write a folder above it could swap the path for a folder or link of their own meanwhile.
#pragma once

#include "registry_failure.h"
#include "registry_folders.h"

#include <string>
#include <sys/types.h>

namespace comrt_registry {

// Opens `dir`, the folder of `hive`, checked as OpenTrustedFolder checks it. When it does not exist, it and the
// missing folders above it are made one by one below the deepest existing folder, reached from / as
// comrt/trusted_file.h walks and refused unless only its owner may add names to it; each through the descriptor of
// the one above, opened without following a link, checked to be this user's and given `mode` through its own
// descriptor (whatever the umask). `fd` is the folder's descriptor on success.
Status OpenFolderForChange(Hive hive, const std::string& dir, mode_t mode, int& fd);

// Fails, naming `dir`, when the path no longer leads to the folder open as `fd`.
Status CheckStillThere(const std::string& dir, int fd);

// Test hook: `hook` runs with the path of each folder the registry has just made, before it opens the folder
// (null removes it).
void SetFolderMadeHook(void (*hook)(const char* folder));

} // namespace comrt_registry
