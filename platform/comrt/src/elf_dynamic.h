// What a shared library asks the loader for: the libraries it needs (DT_NEEDED) and the folders it names for them
// (DT_RUNPATH, or DT_RPATH when it has no RUNPATH), read from the file's dynamic segment. The file is anyone's
// input until it is checked, so every offset and size is checked against the file before it is read.
#pragma once

#include <string>
#include <vector>

namespace comrt_elf {

struct Dynamic {
    std::vector<std::string> needed;
    std::string runPath; // as written, ':'-separated, before $ORIGIN is expanded
    bool hasRunPath = false;
    bool isRunPath = false; // DT_RUNPATH (else DT_RPATH, which the loader also searches for what those load)
};

// Reads the dynamic entries of the ELF file open as `fd` (read with pread, the file position untouched) into `out`.
// Empty on success; else why the file is no shared library of this machine that can be read ("is truncated: ...").
std::string ReadDynamic(int fd, Dynamic& out);

// Whether the file open as `fd` is an ELF file that the loader passes over while it searches for a library: one of
// the other class, or for another machine (e_machine) than the running process. A file that is no ELF file, or of
// the other byte order, is not: the loader stops at it.
bool ForAnotherMachine(int fd);

} // namespace comrt_elf
