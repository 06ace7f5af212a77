// The trace file handle: created anew, written unbuffered, flushed and sized on demand.
// The file is held under an exclusive lock, so two writers never truncate each other's file, and it is never reached
// through a link that another user could change or taken from another user.
#pragma once

#include <comrt/hresult.h>

#include <cstdint>
#include <string>
#include <string_view>

// How Create treats a name that exists: a name of the writer's own choosing is only ever created new, so no earlier
// file is written over; a name the user gave is emptied and written again.
enum class TraceFileCreation {
    New,
    Replace,
};

class CTraceFile {
public:
    CTraceFile() = default;
    ~CTraceFile() { Close(); }
    CTraceFile(const CTraceFile&) = delete;
    CTraceFile& operator=(const CTraceFile&) = delete;

    // Creates the file, or with Replace empties the one there. HRESULT_FROM_WIN32(ERROR_FILE_EXISTS) when New
    // finds the name taken (by anything, a link included); HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) when another
    // writer holds it; E_ACCESSDENIED when the name is no regular file (a FIFO, a device, a folder), is a symbolic
    // link, has a second name (a hard link) or belongs to another user than the effective one (root included), and
    // when the way to its folder goes through a folder or link that another user could change (the text names it).
    // `path` is absolute: the file is opened relative to its folder as the walk from / reached it.
    HRESULT Create(const std::string& path, TraceFileCreation creation);
    // Why the last Create failed, as a reader can act on it ("another writer holds it", the system's text of the
    // error); empty after one that succeeded.
    const std::string& CreateFailure() const { return m_createFailure; }
    bool IsOpen() const { return m_fd >= 0; }
    // Writes everything or fails; failures are the caller's to ignore.
    HRESULT Write(std::string_view data);
    HRESULT Flush();
    HRESULT Size(uint64_t& size) const;
    void Close();

private:
    HRESULT FailCreate(int err, std::string cause);

    int m_fd = -1;
    std::string m_createFailure;
};
