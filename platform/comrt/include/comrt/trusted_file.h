// Opening a file that decides what this process loads or does (a library that a registry hive names, a configuration
// store) only when no other user could have put it there or could change it. The file, every folder on its path from
// / down and every symbolic link on the way must belong to root or to the effective user (so a root process passes
// nothing in another user's home), and none but its owner may write the file or a folder: no write bit for the group
// (whoever holds it, however listed; with an ACL the group bits bound every named entry) or for others. A folder that
// others may write passes only with its sticky bit set (/tmp): they may then neither move nor remove what belongs to
// root or to this user in it. Each step is opened relative to the folder checked before it, and a link is followed only once it
// is checked, so what is opened is what was checked.
#pragma once

#include <string>

struct ComRtTrustedFile {
    enum Outcome {
        Opened,     // `fd` is the file, open for reading
        Failed,     // a step could not be taken: `error` (ENOENT: it does not exist)
        NotRegular, // the path leads to something other than a regular file
        Refused     // `refusal` says why
    };
    Outcome outcome = Failed;
    int fd = -1;      // closed by the caller
    std::string path; // the file's absolute path, every link resolved, as it was checked (when Opened)
    int error = 0;
    bool othersMayMake = false; // Failed with ENOENT: another user could make the missing name (`refusal` says where)
    std::string refusal;        // names the file, link or folder that stands in the way, why, and what to do
};

// `path` must be absolute: a relative one is refused, since what it names depends on the process. A folder on the
// way that does not exist is Failed (ENOENT) only where no other user could make it, else Refused naming the folder
// it is missing from; a missing file is Failed (ENOENT), with `othersMayMake` when that folder lets others make it.
ComRtTrustedFile ComRtOpenTrustedFile(const std::string& path);

// The folder `path` that this process is to write a file in, reached as ComRtOpenTrustedFile reaches a file: every
// folder from / and every link on the way checked. The folder itself may be one that others may write only with its
// sticky bit (/tmp); the caller opens the file relative to `fd` (O_PATH) without following a link, and checks what
// it opened. Failed with ENOTDIR when the path leads to something else.
ComRtTrustedFile ComRtOpenFolderToWriteIn(const std::string& path);
