// Which folders and hive files of the registry this process may use: a library named there is loaded into it, so
// nothing that another user could change is read. A user's own folder and hive must belong to the effective user;
// the machine's to root or to the effective user; and none may be writable by its group or by others. A symbolic
// link in place of a folder or hive is refused, never followed. The same owner and mode rule serves every file that
// decides what the process loads (comrt/trusted_file.h).
#pragma once

#include "registry_failure.h"
#include "registry_folders.h"

#include <string>
#include <sys/stat.h>

namespace comrt_registry {

// Why the file, folder or link `path` with `st` may not be used; empty when it may. It must belong to the effective
// user, or to root when `rootMayOwn`, and none but its owner may write it (a link's own mode means nothing): no group
// write bit, since who holds a group cannot be known (members listed nowhere a process may read, other accounts with
// it as their primary group, ACL entries that the group bits bound). With `stickyPasses`, a folder that others may
// write passes when its sticky bit keeps them from moving or removing what they do not own. A group-writable one
// is told the command that fixes its tree.
std::string Distrust(const struct stat& st, const std::string& path, bool rootMayOwn, bool stickyPasses = false);

// `dir` as an absolute path without a trailing '/', a relative one taken from the current folder.
std::string AbsoluteFolder(const std::string& dir);

// Opens the folder `dir` of `hive` and checks it: the folders above it are walked from / (comrt/trusted_file.h), and
// it is opened without following a link. `fd` is -1, with success, when it does not exist and no other user could
// make it.
Status OpenTrustedFolder(Hive hive, const std::string& dir, int& fd);
// Checks a folder of `hive` opened without following a link; `st` is its fstat.
Status CheckTrustedFolder(Hive hive, const std::string& dir, const struct stat& st);
// Checks a hive file opened without following a link; `st` is its fstat.
Status CheckTrustedFile(Hive hive, const std::string& path, const struct stat& st);

} // namespace comrt_registry
