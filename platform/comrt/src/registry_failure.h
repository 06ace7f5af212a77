// Why the hive store failed on this thread: the file or folder, what happened to it and what to do. The store's
// entry points hand the text to the thread's COM error slot when they fail, so that a caller of CoCreateInstance or
// of a registration reads more than a bare code.
#pragma once

#include <cstdint>
#include <string>

namespace comrt_registry {

// Status of a store operation, in Win32 error codes.
using Status = std::int32_t;

// Each records its failure and returns its status.
// A hive file that could not be opened or read (errno `error`).
Status FailReading(const std::string& file, int error);
// A file or folder of the registry that could not be created or written (errno `error`).
Status FailWriting(const std::string& path, int error);
// A hive file that the store refuses to read: `cause` says why ("is damaged (...)", "is no regular file").
Status FailDamaged(const std::string& file, const std::string& cause);
// The lock file of a folder that is no regular file of its own.
Status FailLockFile(const std::string& file);
// The lock that could not be taken (errno `error`).
Status FailLocking(const std::string& file, int error);

// A folder or hive file that another user could change (`cause`: "belongs to user 1000, ...", "is a symbolic
// link"), which the registry does not use.
Status FailUntrusted(const std::string& path, bool folder, const std::string& cause);
// A folder of the registry that another took the place of while a change used it (a folder above it may be
// written by other users).
Status FailReplaced(const std::string& dir);
// A change of HKEY_CURRENT_USER in a process that has no registry of its own (`reason`).
Status FailNoUserRegistry(const std::string& reason);

// Drops the record of a failure that the store got over.
void Forget();
// When the thread's record is of `status`, puts its text into the COM error slot and drops it. Returns `status`.
Status Publish(Status status);

} // namespace comrt_registry
