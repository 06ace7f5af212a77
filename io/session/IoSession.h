#pragma once

#include <memory>
#include <string>

#include <comrt/com.h>

#include "io/session/IIoSession.h"
#include "io/session/IExchangeChannel.h"
#include "io/session/ILowLevelIo.h"
#include "io/session/InstrBuffer.h"
#include "io/session/SessionTimeout.h"

// The base session: buffered, formatted message I/O through its exchange, the terminators, buffer
// sizes, flushes and the polling forms. The VISA-level operations (status byte, device clear,
// time-out, termination character, locking, END sending) and the channel that moves the bytes
// are left to the concrete session, which hands its channel to the exchange alone.
//
// Rules every operation follows:
// - not connected (no buffer): the reporter's ReportNotInitialized, and nothing else;
// - time-out: a timeout of -1 or more applies for the one call, and bounds it as a whole: each
//   transfer is handed what is left of it, and once it has passed, the call starts no further one;
// - queries start from a clean input, and a typed read that fails on its reply drops the reply;
// - polling: the plain form calls its NoPoll twin and, after a success, polls; the poll's result
//   replaces the status. A read polls only once the reply has been read to its end, so the
//   status query never meets the rest of an earlier reply.
class CIoSession : public virtual IIoSession, public virtual ILowLevelIo {
public:
    CIoSession() = default;
    virtual ~CIoSession();
    CIoSession(const CIoSession&) = delete;
    CIoSession& operator=(const CIoSession&) = delete;

    // The set-up that follows a successful open.
    virtual HRESULT FinalizeOpen();

    // ---- IIoSession ----
    HRESULT Initialize(const std::string& resourceDescriptor, IInstrErrorPoller* poller, IErrorReporter* reporter,
                       IEnumFormatter* formatter) override;
    HRESULT Close() override;
    std::string GetReadTerminator() override;
    void SetReadTerminator(const std::string& terminator) override;
    std::string GetWriteTerminator() override;
    void SetWriteTerminator(const std::string& terminator) override;
    bool GetInstrumentBigEndian() override;
    void SetInstrumentBigEndian(bool bigEndian) override;
    HRESULT SetBufferSize(int which, int size) override;
    HRESULT GetReadBufferSize(int* size) override;
    HRESULT GetWriteBufferSize(int* size) override;
    HRESULT FlushWriteBuffer(bool sendEnd, LONG timeout) override;
    HRESULT FlushReadBuffer(LONG timeout) override;
    HRESULT PollInstrumentErrors() override;
    void SetInStepMarker(const std::string& query, const std::string& reply) override;
    HRESULT QueryJudged(const std::string& command, std::string& reply, CReplyParser parse, LONG timeout,
                        ReplyFailure* failure) override;

    HRESULT Printf(const char* format, ...) override;
    HRESULT PrintfNoPoll(const char* format, ...) override;
    HRESULT VPrintf(const char* format, va_list* args, LONG timeout) override;
    HRESULT VPrintfNoPoll(const char* format, va_list* args, LONG timeout) override;
    HRESULT Scanf(const char* format, ...) override;
    HRESULT ScanfNoPoll(const char* format, ...) override;
    HRESULT ScanfWithTimeout(const char* format, LONG timeout, ...) override;
    HRESULT ScanfWithTimeoutNoPoll(const char* format, LONG timeout, ...) override;
    HRESULT VScanf(const char* format, va_list* args, LONG timeout) override;
    HRESULT VScanfNoPoll(const char* format, va_list* args, LONG timeout) override;
    HRESULT Queryf(const char* writeFormat, const char* readFormat, ...) override;
    HRESULT QueryfNoPoll(const char* writeFormat, const char* readFormat, ...) override;
    HRESULT QueryfWithTimeout(const char* writeFormat, const char* readFormat, LONG timeout, ...) override;
    HRESULT QueryfWithTimeoutNoPoll(const char* writeFormat, const char* readFormat, LONG timeout, ...) override;
    HRESULT VQueryf(const char* writeFormat, const char* readFormat, va_list* args, LONG timeout) override;
    HRESULT VQueryfNoPoll(const char* writeFormat, const char* readFormat, va_list* args, LONG timeout) override;

    HRESULT QueryString(const std::string& command, BSTR* result, LONG timeout) override;
    HRESULT QueryString(const std::string& command, std::string& result, LONG timeout) override;
    HRESULT QueryStringNoPoll(const std::string& command, BSTR* result, LONG timeout) override;
    HRESULT QueryStringNoPoll(const std::string& command, std::string& result, LONG timeout) override;
#define DORVEX_X(T)                                                                                    \
    HRESULT QueryNumber(const std::string& command, T* value, bool flushAfter, LONG timeout) override; \
    HRESULT QueryNumberNoPoll(const std::string& command, T* value, bool flushAfter, LONG timeout) override;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    HRESULT QueryList(const std::string& command, SAFEARRAY** data, LONG elementType, const std::string& separators,
                      LONG timeout) override;
    HRESULT QueryList(const std::string& command, BSTR* values, LONG count, LONG* actualCount,
                      const std::string& separators, LONG timeout) override;
    HRESULT QueryListNoPoll(const std::string& command, SAFEARRAY** data, LONG elementType,
                            const std::string& separators, LONG timeout) override;
    HRESULT QueryListNoPoll(const std::string& command, BSTR* values, LONG count, LONG* actualCount,
                            const std::string& separators, LONG timeout) override;
#define DORVEX_X(T)                                                                               \
    HRESULT QueryList(const std::string& command, T* values, LONG count, LONG* actualCount,       \
                      const std::string& separators, LONG timeout) override;                      \
    HRESULT QueryListNoPoll(const std::string& command, T* values, LONG count, LONG* actualCount, \
                            const std::string& separators, LONG timeout) override;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

    HRESULT Write(SAFEARRAY* data, int count, int* written, bool sendEnd, LONG timeout) override;
    HRESULT Write(const char* data, int count, int* written, bool sendEnd, LONG timeout) override;
    HRESULT Write(BYTE value, bool sendEnd, LONG timeout) override;
    HRESULT WriteNoPoll(SAFEARRAY* data, int count, int* written, bool sendEnd, LONG timeout) override;
    HRESULT WriteNoPoll(const char* data, int count, int* written, bool sendEnd, LONG timeout) override;
    HRESULT WriteNoPoll(BYTE value, bool sendEnd, LONG timeout) override;
    HRESULT WriteString(const char* text, bool sendEnd, LONG timeout) override;
    HRESULT WriteString(BSTR text, bool sendEnd, LONG timeout) override;
    HRESULT WriteString(const std::string& text, bool sendEnd, LONG timeout) override;
    HRESULT WriteStringNoPoll(const char* text, bool sendEnd, LONG timeout) override;
    HRESULT WriteStringNoPoll(BSTR text, bool sendEnd, LONG timeout) override;
    HRESULT WriteStringNoPoll(const std::string& text, bool sendEnd, LONG timeout) override;

#define DORVEX_X(T)                                                                                                   \
    HRESULT WriteNumber(const std::string& command, T value, bool sendEnd, LONG timeout) override;                    \
    HRESULT WriteNumber(T value, bool sendEnd, LONG timeout) override;                                                \
    HRESULT WriteNumberNoPoll(const std::string& command, T value, bool sendEnd, LONG timeout) override;              \
    HRESULT WriteNumberNoPoll(T value, bool sendEnd, LONG timeout) override;                                          \
    HRESULT WriteList(const std::string& command, const T* values, LONG count, const std::string& separators,         \
                      bool sendEnd, LONG timeout) override;                                                           \
    HRESULT WriteList(const T* values, LONG count, const std::string& separators, bool sendEnd, LONG timeout)         \
        override;                                                                                                     \
    HRESULT WriteListNoPoll(const std::string& command, const T* values, LONG count, const std::string& separators,   \
                            bool sendEnd, LONG timeout) override;                                                     \
    HRESULT WriteListNoPoll(const T* values, LONG count, const std::string& separators, bool sendEnd, LONG timeout)   \
        override;                                                                                                     \
    HRESULT WriteBinaryBlock(const std::string& command, const T* data, LONG count, bool sendEnd, LONG timeout)       \
        override;                                                                                                     \
    HRESULT WriteBinaryBlock(const T* data, LONG count, bool sendEnd, LONG timeout) override;                         \
    HRESULT WriteBinaryBlockNoPoll(const std::string& command, const T* data, LONG count, bool sendEnd, LONG timeout) \
        override;                                                                                                     \
    HRESULT WriteBinaryBlockNoPoll(const T* data, LONG count, bool sendEnd, LONG timeout) override;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    HRESULT WriteList(const std::string& command, SAFEARRAY* data, const std::string& separators, bool sendEnd,
                      LONG timeout) override;
    HRESULT WriteList(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout) override;
    HRESULT WriteListNoPoll(const std::string& command, SAFEARRAY* data, const std::string& separators, bool sendEnd,
                            LONG timeout) override;
    HRESULT WriteListNoPoll(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout) override;
    HRESULT WriteBinaryBlock(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout) override;
    HRESULT WriteBinaryBlock(SAFEARRAY* data, bool sendEnd, LONG timeout) override;
    HRESULT WriteBinaryBlockNoPoll(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout) override;
    HRESULT WriteBinaryBlockNoPoll(SAFEARRAY* data, bool sendEnd, LONG timeout) override;

    HRESULT Read(SAFEARRAY** data, int count, bool flushAfter, LONG timeout) override;
    HRESULT Read(char* data, int count, int* actual, bool flushAfter, LONG timeout) override;
    HRESULT Read(BYTE* value, LONG timeout) override;
    HRESULT ReadNoPoll(SAFEARRAY** data, int count, bool flushAfter, LONG timeout) override;
    HRESULT ReadNoPoll(char* data, int count, int* actual, bool flushAfter, LONG timeout) override;
    HRESULT ReadNoPoll(BYTE* value, LONG timeout) override;
    HRESULT ReadString(BSTR* result, LONG timeout) override;
    HRESULT ReadString(std::string& result, LONG timeout) override;
    HRESULT ReadStringNoPoll(BSTR* result, LONG timeout) override;
    HRESULT ReadStringNoPoll(std::string& result, LONG timeout) override;

#define DORVEX_X(T)                                                                                                    \
    HRESULT ReadNumber(T* value, bool flushAfter, LONG timeout) override;                                              \
    HRESULT ReadNumberNoPoll(T* value, bool flushAfter, LONG timeout) override;                                        \
    HRESULT ReadList(T* values, LONG count, LONG* actualCount, const std::string& separators, LONG timeout) override;  \
    HRESULT ReadListNoPoll(T* values, LONG count, LONG* actualCount, const std::string& separators, LONG timeout)      \
        override;                                                                                                      \
    HRESULT ReadBinaryBlock(T* data, LONG count, LONG* actualCount, bool skipToHeader, bool discardRest, LONG timeout) \
        override;                                                                                                      \
    HRESULT ReadBinaryBlockNoPoll(T* data, LONG count, LONG* actualCount, bool skipToHeader, bool discardRest,         \
                                  LONG timeout) override;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    HRESULT ReadList(SAFEARRAY** data, LONG elementType, const std::string& separators, LONG timeout) override;
    HRESULT ReadList(BSTR* values, LONG count, LONG* actualCount, const std::string& separators, LONG timeout) override;
    HRESULT ReadListNoPoll(SAFEARRAY** data, LONG elementType, const std::string& separators, LONG timeout) override;
    HRESULT ReadListNoPoll(BSTR* values, LONG count, LONG* actualCount, const std::string& separators,
                           LONG timeout) override;
    HRESULT ReadBinaryBlock(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                            LONG timeout) override;
    HRESULT ReadBinaryBlockNoPoll(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                                  LONG timeout) override;

    // Range check of a number read as a double before it is stored as T (BYTE, short, LONG or
    // float; double is not checked). A value that does not fit is reported as an I/O error and
    // the report's status returned.
    template <class T>
    HRESULT CheckRange(double value);

    // The whole reply as text, from the buffer, under the operation in progress; `endAtNul` keeps it up to its first
    // NUL, as a caller's string gets it.
    HRESULT ReadReplyText(std::string& result, bool endAtNul);

    // A query's command: the rest of an earlier reply is read first (CInstrBuffer::StartQuery), then the command goes
    // out with END, both under the one time-out.
    HRESULT WriteCommand(const std::string& command, LONG timeout);
    // A whole query under one deadline: the output check (before anything is sent), the command, the read of its
    // reply, and the exchange's check that no input nobody asked for stands behind it.
    template <class Check, class ReadReply>
    HRESULT RunQuery(const std::string& command, LONG timeout, Check&& check, ReadReply&& read)
    {
        HRESULT hr = check();
        if (FAILED(hr)) {
            return hr;
        }
        if (m_buffer == nullptr) {
            return WriteCommand(command, timeout); // its one report
        }
        return Guarded(timeout, [&](CInstrBuffer&) {
            const HRESULT written = WriteCommand(command, timeout);
            return FAILED(written) ? written : NothingBehind(read());
        });
    }

    // ---- ILowLevelIo: the polling transfers ----
    HRESULT LowLevelRead(SAFEARRAY** data, int count, LONG timeout) override;
    HRESULT LowLevelRead(char* data, int count, int* actual, LONG timeout) override;
    HRESULT LowLevelReadString(BSTR* text, int count, LONG timeout) override;
    HRESULT LowLevelReadString(std::string& text, int count, LONG timeout) override;
    HRESULT LowLevelWrite(SAFEARRAY* data, int count, int* written, LONG timeout) override;
    HRESULT LowLevelWrite(const char* data, int count, int* written, LONG timeout) override;
    HRESULT LowLevelWriteString(BSTR text, int* written, LONG timeout) override;
    HRESULT LowLevelWriteString(const std::string& text, int* written, LONG timeout) override;

protected:
    // How the next buffer allocates its areas (null: the heap). Tests inject failures through it.
    void SetAreaAllocator(CInstrBuffer::AreaAllocator allocate)
    {
        m_areaAllocator = allocate;
    }

    // The session's buffer, or null when not connected.
    CInstrBuffer* Buffer() const
    {
        return m_buffer;
    }
    IEnumFormatter* EnumFormatter() const
    {
        return m_formatter;
    }
    IErrorReporter* Reporter() const
    {
        return m_reporter;
    }

    // Reports the not-connected error (the reporter's ReportNotInitialized) and returns its status.
    HRESULT ReportNotConnected();

    // The polling rule. PollAfter: a write or transfer that polls when `condition` holds.
    // PollAfterRead: in addition, only once the reply has been read to its end.
    HRESULT PollAfter(bool condition, HRESULT status);
    HRESULT PollAfterRead(bool condition, HRESULT status)
    {
        return PollAfter(condition && status != IO_S_MORE_DATA, status);
    }

    // The scanf engine on the buffer. A reply that does not match the format (E_UNEXPECTED) is reported with the
    // format and the start of what was read; the result stays E_UNEXPECTED.
    HRESULT ScanBuffer(CInstrBuffer& buffer, const char* format, va_list* args);

    // Runs work on the buffer under the not-connected rule and the time-out rule.
    template <class Work>
    HRESULT Guarded(LONG timeout, Work&& work)
    {
        if (m_buffer == nullptr) {
            return ReportNotConnected();
        }
        // The outermost operation is bounded by its own time-out, or the session's, which each transfer is handed
        // (the session's setting is never changed for it); the operations it calls share its clock. It ends with
        // its result, which tells the exchange whether a reply it began to take was refused.
        const bool outermost = m_operationDepth++ == 0;
        if (outermost) {
            LONG current = kKeepSessionTimeout;
            m_exchange->BeginOperation(timeout >= kNoTimeLimit             ? timeout
                                       : SUCCEEDED(GetTimeout(&current)) ? current
                                                                         : kKeepSessionTimeout);
        }
        HRESULT result = E_FAIL;
        struct Leave {
            CIoSession& session;
            const bool& outermost;
            const HRESULT& result;
            ~Leave()
            {
                --session.m_operationDepth;
                if (outermost && session.m_exchange != nullptr) {
                    session.m_exchange->EndOperation(result);
                }
            }
        } leave{*this, outermost, result};
        result = work(*m_buffer);
        return result;
    }

    // A read that succeeded fails after all when input nobody asked for stands behind its reply.
    HRESULT NothingBehind(HRESULT read)
    {
        if (FAILED(read) || m_exchange == nullptr) {
            return read;
        }
        const HRESULT behind = m_exchange->NothingBehind();
        return FAILED(behind) ? behind : read;
    }

    // The session's exchange with the meter, or null when not connected.
    CExchange* Exchange() const
    {
        return m_exchange.get();
    }

    // After a typed read failed on the reply itself (not on the device), the rest of the reply
    // is dropped, so that it cannot answer the next read.
    static HRESULT DropFailedReply(CInstrBuffer& buffer, HRESULT status);
    // Reads n bytes of a definite block: where the read area saw the reply end at a byte equal
    // to the termination character, that byte was data, and the block goes on from the device.
    HRESULT ReadBlockBytes(char* data, int n, int* got);
    bool MayBeDataEnd(char lastByte);

    // The polling low-level transfers: through the exchange under the time-out, then the poll.
    HRESULT ExchangeRead(char* data, int count, int* actual, LONG timeout);
    HRESULT ExchangeRead(std::string& text, int count, LONG timeout);
    HRESULT ExchangeWrite(const char* data, int count, int* written, LONG timeout);

    // Typed families, one template each; the interface members above instantiate them.
    template <class T>
    HRESULT QueryNumberNoPollT(const std::string& command, T* value, bool flushAfter, LONG timeout);
    template <class T>
    HRESULT QueryListNoPollT(const std::string& command, T* values, LONG count, LONG* actualCount,
                             const std::string& separators, LONG timeout);
    template <class T>
    HRESULT WriteNumberNoPollT(T value, bool sendEnd, LONG timeout);
    template <class T>
    HRESULT WriteListNoPollT(const T* values, LONG count, const std::string& separators, bool sendEnd, LONG timeout);
    template <class T>
    HRESULT WriteBinaryBlockNoPollT(const T* data, LONG count, bool sendEnd, LONG timeout);
    template <class T>
    HRESULT ReadNumberNoPollT(T* value, bool flushAfter, LONG timeout);
    template <class T>
    HRESULT ReadListNoPollT(T* values, LONG count, LONG* actualCount, const std::string& separators, LONG timeout);
    template <class T>
    HRESULT ReadBinaryBlockNoPollT(T* data, LONG count, LONG* actualCount, bool skipToHeader, bool discardRest,
                                   LONG timeout);

    // Internal steps of the typed reads.
    template <class T>
    HRESULT ReadListToSafeArray(SAFEARRAY** data, const std::string& separators, LONG timeout);
    // The header's last read status tells whether the reply goes on after it.
    HRESULT ReadBinaryBlockHeader(bool skipToHeader, LONG* length);
    template <class T>
    HRESULT ReadBinaryBlockData(T* data, LONG capacity, LONG length, LONG* actualCount, bool discardRest,
                                HRESULT headerStatus);
    HRESULT DiscardAfterBlockAtReplyEnd(char lastByte);
    template <class T>
    HRESULT ReadBinaryBlockToSafeArray(SAFEARRAY** data, bool skipToHeader, bool discardRest, LONG timeout);
    // The output checks of the reads into a new SAFEARRAY, made before anything is read (and by
    // the queries before anything is sent): a null pointer, the caller's old array (destroyed),
    // an element-type code the read does not accept.
    HRESULT PrepareNewArray(SAFEARRAY** data, LONG elementType, bool stringsAccepted);
    // The output check of the reads into a caller's array: elements need somewhere to go.
    HRESULT CheckOutputArray(const void* values, LONG count, const char* parameter);
    // The SAFEARRAY forms of the list and block writes: the typed write of the array's type.
    HRESULT WriteFromSafeArray(SAFEARRAY* data, bool block, const std::string& separators, bool sendEnd, LONG timeout);

private:
    // The concrete session's channel to the meter: handed to the exchange, never out of the session.
    virtual IExchangeChannel* Channel() = 0;

    IInstrErrorPoller* m_poller = nullptr;
    IErrorReporter* m_reporter = nullptr;
    IEnumFormatter* m_formatter = nullptr;
    CLineRules m_rules; // outlives the exchange and the buffer that read it
    std::unique_ptr<CExchange> m_exchange;
    CInstrBuffer* m_buffer = nullptr;
    CInstrBuffer::AreaAllocator m_areaAllocator = nullptr;
    int m_operationDepth = 0;
};
