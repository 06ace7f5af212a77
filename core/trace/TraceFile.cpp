#include "core/trace/TraceFile.h"

#include <comrt/trusted_file.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

HRESULT HresultFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case ENOTDIR:
    case ENAMETOOLONG:
        return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
    case EISDIR:
    case ELOOP: // a symbolic link where the file belongs
    case ENXIO: // a FIFO without a reader
    case EACCES:
    case EPERM:
    case EROFS:
        return E_ACCESSDENIED;
    case EMFILE:
    case ENFILE:
        return HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES);
    case EWOULDBLOCK:
        return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
    case ENOMEM:
        return E_OUTOFMEMORY;
    case EEXIST:
        return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
    default:
        return HRESULT_FROM_WIN32(ERROR_GEN_FAILURE);
    }
}

// The system's text of an error number (strerror_r, thread-safe).
std::string SystemErrorText(int err)
{
    char buffer[256] = "";
    return ::strerror_r(err, buffer, sizeof buffer);
}

// Why an opened entry is no file this writer may write over ("" when it may): only a regular file with one name, of
// the effective user. A hard link would write into the file of its other name, and the owner check holds for root,
// which must not write into a file another user made at the name.
std::string RefusalOfOpened(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return "it is no regular file";
    if (st.st_nlink > 1)
        return "it has another name as well (a hard link)";
    if (st.st_uid != ::geteuid())
        return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    return {};
}

} // namespace

HRESULT CTraceFile::FailCreate(int err, std::string cause)
{
    m_createFailure = cause.empty() ? SystemErrorText(err) : std::move(cause);
    return HresultFromErrno(err);
}

HRESULT CTraceFile::Create(const std::string& path, TraceFileCreation creation)
{
    Close();
    m_createFailure.clear();
    // Not O_TRUNC: the file is emptied only once this writer holds it, so a file in use stays intact.
    // Non-blocking and not through a symbolic link, so a FIFO or a planted link can neither hang nor redirect us.
    // A new file only: whatever has the name already, a planted link included, is left alone.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW |
                      (creation == TraceFileCreation::New ? O_EXCL : 0);
    // The folder is reached from / through no folder or link that another user could change, and the file is
    // opened in the folder so reached: a folder swapped for a link cannot lead the write elsewhere.
    const std::size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? std::string()
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const ComRtTrustedFile folder = ComRtOpenFolderToWriteIn(folderPath);
    if (folder.outcome == ComRtTrustedFile::Refused)
        return FailCreate(EACCES, "its folder cannot be trusted: " + folder.refusal);
    if (folder.outcome != ComRtTrustedFile::Opened)
        return FailCreate(folder.error, "");
    if (name.empty() || name == "." || name == "..") {
        ::close(folder.fd);
        return FailCreate(EISDIR, "it is a folder");
    }
    const int fd = ::openat(folder.fd, name.c_str(), flags, 0644);
    const int openError = errno;
    ::close(folder.fd);
    if (fd < 0) {
        const int err = openError;
        return FailCreate(err, err == ELOOP    ? "it is a symbolic link"
                               : err == ENXIO  ? "it is no regular file"
                               : err == EEXIST ? "the name is taken"
                                               : "");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return FailCreate(err, "");
    }
    if (std::string refusal = RefusalOfOpened(st); !refusal.empty()) {
        ::close(fd);
        return FailCreate(EACCES, std::move(refusal));
    }
    if (::fcntl(fd, F_SETFL, 0) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        return FailCreate(err, err == EWOULDBLOCK ? "another writer holds it" : "");
    }
    m_fd = fd;
    return S_OK;
}

HRESULT CTraceFile::Write(std::string_view data)
{
    if (m_fd < 0)
        return E_HANDLE;
    while (!data.empty()) {
        ssize_t n = ::write(m_fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return HresultFromErrno(errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return S_OK;
}

HRESULT CTraceFile::Flush()
{
    if (m_fd < 0)
        return E_HANDLE;
    return ::fsync(m_fd) == 0 ? S_OK : HresultFromErrno(errno);
}

HRESULT CTraceFile::Size(uint64_t& size) const
{
    struct stat st {};
    if (m_fd < 0)
        return E_HANDLE;
    if (::fstat(m_fd, &st) != 0)
        return HresultFromErrno(errno);
    size = static_cast<uint64_t>(st.st_size);
    return S_OK;
}

void CTraceFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd); // also drops the lock
        m_fd = -1;
    }
}
