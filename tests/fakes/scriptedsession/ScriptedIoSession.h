#pragma once
// A session for testing what the driver core sends and how it reads replies.
//
// Built on FakeIoSession (the real buffered session over the scriptable channel `io`): plain
// writes and reads go over the channel, so `Commands()` shows what reached the instrument, in
// order, and replies come from the chunks queued on `io`. On top of that it
//   - answers the queries and formatted transfers (QueryString, QueryNumber, VPrintf, VScanf,
//     VQueryf) over the same channel with the format engine;
//   - logs, in `calls`, the session-level calls whose arguments tests check (open, close,
//     device clear, typed reads and writes), and lets tests script their results.

#include "fakes/lowlevelio/FakeIoSession.h"

#include <comrt/com.h>

#include <string>
#include <vector>

class ScriptedIoSession : public FakeIoSession {
public:
    // ---- script ----
    // A failure makes Initialize report "Failed to open VISA resource." as an I/O error without
    // opening; initializeReported is then what that report returned.
    HRESULT initializeResult = S_OK;
    HRESULT initializeReported = S_OK;
    HRESULT typedResult = S_OK; // result of the logged typed operations
    short statusByte = 0;       // what ReadStatusByte reports
    double numberToRead = 0;    // value the typed number reads deliver

    // ---- what happened ----
    std::vector<std::string> calls;
    // The messages that went out, one per END, each without its write terminator.
    std::vector<std::string> Commands() const;
    bool IsOpen() const { return Buffer() != nullptr; }

    using FakeIoSession::QueryNumberNoPoll;
    using FakeIoSession::QueryStringNoPoll;
    using FakeIoSession::ReadBinaryBlock;
    using FakeIoSession::ReadList;
    using FakeIoSession::ReadNumber;
    using FakeIoSession::WriteBinaryBlock;
    using FakeIoSession::WriteList;
    using FakeIoSession::WriteNumber;

    HRESULT Initialize(const std::string& resourceDescriptor, IInstrErrorPoller* poller, IErrorReporter* reporter,
                       IEnumFormatter* formatter) override;
    HRESULT Close() override;
    HRESULT Clear() override;
    HRESULT ReadStatusByte(short* value) override;
    HRESULT SetBufferSize(int which, int size) override;

    HRESULT QueryStringNoPoll(const std::string& command, std::string& result, LONG timeout) override;
    HRESULT QueryStringNoPoll(const std::string& command, BSTR* result, LONG timeout) override;
#define DORVEX_X(T)                                                                                               \
    HRESULT QueryNumberNoPoll(const std::string& command, T* value, bool flushAfter, LONG timeout) override;      \
    HRESULT ReadNumber(T* value, bool flushAfter, LONG timeout) override;                                         \
    HRESULT WriteNumber(T value, bool sendEnd, LONG timeout) override;                                            \
    HRESULT WriteList(const T* values, LONG count, const std::string& separators, bool sendEnd, LONG timeout)     \
        override;                                                                                                 \
    HRESULT WriteBinaryBlock(const std::string& command, const T* data, LONG count, bool sendEnd, LONG timeout)   \
        override;                                                                                                 \
    HRESULT ReadList(T* values, LONG count, LONG* actual, const std::string& separators, LONG timeout) override;  \
    HRESULT ReadBinaryBlock(T* data, LONG count, LONG* actual, bool skipToHeader, bool discardRest, LONG timeout) \
        override;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    HRESULT WriteList(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout) override;
    HRESULT WriteBinaryBlock(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout) override;
    HRESULT ReadList(SAFEARRAY** data, LONG elementType, const std::string& separators, LONG timeout) override;
    HRESULT ReadList(BSTR* values, LONG count, LONG* actual, const std::string& separators, LONG timeout) override;
    HRESULT ReadBinaryBlock(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                            LONG timeout) override;

    HRESULT VPrintfNoPoll(const char* format, va_list* args, LONG timeout) override;
    HRESULT VScanfNoPoll(const char* format, va_list* args, LONG timeout) override;
    HRESULT VQueryfNoPoll(const char* writeFormat, const char* readFormat, va_list* args, LONG timeout) override;

private:
    HRESULT Log(std::string call, HRESULT result);
};
