/*
 * Turns each kind of registry store failure into a Win32 code and a message, and keeps both in a
 * record of the calling thread. The Fail functions end in Keep, which replaces the previous
 * record, so the latest failure is the one that counts. Publish then hands the text to the COM
 * error slot, but only when its status is the one recorded. A failure that the store recovers from
 * needs Forget, or a later failure with the same code could carry the old text.
 */
#include "registry_failure.h"

#include "error_description.h"

#include <comrt/hresult.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace comrt_registry {

namespace {

struct Record {
    Status status = ERROR_SUCCESS;
    std::string text;
};
// One record for each thread, so failures on different threads need no lock and do not mix.
thread_local Record t_record;

Status Keep(Status status, std::string text)
{
    t_record = Record{status, std::move(text)};
    return status;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Uses the returned pointer and not buf, because the GNU strerror_r may return a fixed string and
// leave the buffer alone.
std::string Cause(int error)
{
    char buf[128];
    return ::strerror_r(error, buf, sizeof buf);
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A read-only file system counts as denied too, so it gets the same advice as missing permissions.
bool Denied(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

constexpr const char* kWriteAdvice =
    "change the registry as the folder's owner (a machine-wide registration as the user who installed the driver, "
    "for example with sudo), register for the current user only, or set COMRT_REGISTRY_DIR to a folder you may write";

} // namespace

Status FailReading(const std::string& file, int error)
{
    if (error == ENOMEM)
        return Keep(ERROR_OUTOFMEMORY, "Out of memory while reading the registry file " + Quoted(file) + ".");
    if (error == EACCES) {
        // The folder's permissions hide every file in it; name the one that stands in the way.
        const std::string folder = FolderOf(file);
        // Listing and entering the folder must both be allowed before the file itself is blamed.
        const std::string blocked = ::access(folder.c_str(), R_OK | X_OK) != 0 ? folder : file;
        return Keep(ERROR_ACCESS_DENIED, "The registry " + std::string(blocked == file ? "file " : "folder ") +
                                             Quoted(blocked) + " may not be read by this user (" + Cause(error) +
                                             "): its owner may make it readable to all (chmod a+rX " + blocked +
                                             "), or set COMRT_REGISTRY_DIR to a folder of your own.");
    }
    return Keep(ERROR_CANTREAD, "The registry file " + Quoted(file) + " could not be read (" + Cause(error) + ").");
}

// The errno decides what is named: a denial names the folder that holds the path, while ENOENT and
// ENOTDIR treat the path itself as the folder that could not be made. Other errors name it as a
// file.
Status FailWriting(const std::string& path, int error)
{
    if (error == ENOMEM)
        return Keep(ERROR_OUTOFMEMORY, "Out of memory while writing the registry file " + Quoted(path) + ".");
    if (Denied(error))
        return Keep(ERROR_ACCESS_DENIED, "The registry folder " + Quoted(FolderOf(path)) +
                                             " may not be written by this user (" + Cause(error) +
                                             " on " + Quoted(path) + "): " + kWriteAdvice + ".");
    if (error == ENOENT || error == ENOTDIR)
        return Keep(ERROR_PATH_NOT_FOUND, "The registry folder " + Quoted(path) + " could not be made (" +
                                              Cause(error) + "): make it a folder, or set COMRT_REGISTRY_DIR to one.");
    return Keep(ERROR_CANTWRITE, "The registry file " + Quoted(path) + " could not be written (" + Cause(error) +
                                     "); the registry is as it was before the change.");
}

Status FailDamaged(const std::string& file, const std::string& cause)
{
    return Keep(ERROR_BADDB, "The registry file " + Quoted(file) + " " + cause +
                                 ": every call that needs this hive fails until it is replaced. The registry never "
                                 "overwrites it: move it aside and register the drivers again.");
}

Status FailLockFile(const std::string& file)
{
    return Keep(ERROR_ACCESS_DENIED, "The registry's lock file " + Quoted(file) +
                                         " is a symbolic link or no regular file, so no change is made: remove it.");
}

Status FailLocking(const std::string& file, int error)
{
    return Keep(ERROR_LOCK_VIOLATION, "The registry's lock file " + Quoted(file) + " could not be locked (" +
                                          Cause(error) + ").");
}

Status FailUntrusted(const std::string& path, bool folder, const std::string& cause)
{
    return Keep(ERROR_ACCESS_DENIED,
                "The registry " + std::string(folder ? "folder " : "file ") + Quoted(path) + " " + cause +
                    ", so it is not used: a library registered there would run in this process. Remove it, or "
                    "make it belong to this user (root for the machine-wide one) and writable by its owner alone "
                    "(chown, chmod go-w), or set COMRT_REGISTRY_DIR to a folder of your own.");
}

Status FailReplaced(const std::string& dir)
{
    return Keep(ERROR_ACCESS_DENIED,
                "The registry folder " + Quoted(dir) +
                    " was replaced while this process changed it, so no change is made there: a folder above it may "
                    "be written by other users. Keep the registry below folders that only you (or root) may write, "
                    "or set COMRT_REGISTRY_DIR to such a folder.");
}

Status FailNoUserRegistry(const std::string& reason)
{
    return Keep(ERROR_ACCESS_DENIED, "There is no registry for the current user: " + reason +
                                         ". Register for every user (comrt-regsvr without --user), or set "
                                         "COMRT_REGISTRY_DIR to a folder of your own.");
}

void Forget()
{
    t_record = Record{};
}

Status Publish(Status status)
{
    // A record with a different status belongs to another failure, so the COM slot is left alone:
    // after FailDamaged recorded ERROR_BADDB, publishing ERROR_ACCESS_DENIED passes no text on.
    if (status != ERROR_SUCCESS && t_record.status == status) {
        // The text must be handed over before Forget empties the record.
        ComRtSetErrorDescription(t_record.text);
        Forget();
    }
    return status;
}

} // namespace comrt_registry
