/*
 * Declares the interface through which driver code configures an instrument connection and
 * exchanges text, numbers, lists and binary blocks with it. Writes collect in a write area
 * (CInstrBuffer) and go out when that area overflows, is flushed or sendEnd closes the message;
 * reads are served from a read area that the exchange fills chunk by chunk. Both areas keep their
 * state between calls, so several writes can build one message and a read goes on where the last
 * one stopped. Initialize comes before the transfers and Close after them. A list macro generates
 * the typed overloads, one per element type.
 */
#pragma once

#include <cstdarg>
#include <string>

#include <comrt/com.h>

#include "io/session/IoElementTypes.h"
#include "io/session/ReplyParser.h"

// Forward declarations are enough here, since the interface handles these types by pointer; code
// that calls into them must include their own headers.
class IInstrErrorPoller;
class IErrorReporter;
class IEnumFormatter;

// The driver's channel to the instrument: buffered, formatted message I/O and the session's
// settings. Plain abstract class, no reference counting.
//
// Conventions: a timeout of -1 or more replaces the session time-out for the one call (and
// is restored afterwards); -2 or less keeps the session's own. sendEnd ends the message (END
// plus the write terminator); flushAfter discards the rest of the message after the read.
// A NoPoll member is its plain twin without the instrument-status poll.
//
// Variadic members take the format as a C string: a variadic function's last named parameter
// must survive default argument promotion.
class IIoSession {
public:
    // The three collaborators arrive as plain pointers, so nothing in the signature keeps them
    // alive: whoever passes them must know how long the session uses them.
    virtual HRESULT Initialize(const std::string& resourceDescriptor, IInstrErrorPoller* poller,
                               IErrorReporter* reporter, IEnumFormatter* formatter) = 0;
    // Ends the connection but not the object: the terminators and the in-step marker stay as they
    // were set, so a later Initialize does not bring back the defaults.
    virtual HRESULT Close() = 0;
    virtual HRESULT ReadStatusByte(short* statusByte) = 0;
    virtual HRESULT Clear() = 0;
    virtual std::string GetReadTerminator() = 0;
    // The buffer hides this text from formatted reads when it stands whole at the end of a
    // message. With "\r\n", a chunk that stops after "\r" has that byte held back until the next
    // chunk shows whether "\n" follows. The same characters in the middle of a message are
    // delivered as data.
    virtual void SetReadTerminator(const std::string& terminator) = 0;
    virtual std::string GetWriteTerminator() = 0;
    // Added when a message is sent with END, unless the buffered bytes already end with it: with
    // "\n", both "*RST" and "*RST\n" go out as "*RST\n". The write area keeps extra room for it
    // beyond its capacity, so a longer terminator needs a larger area before it is used.
    virtual void SetWriteTerminator(const std::string& terminator) = 0;
    virtual bool GetInstrumentBigEndian() = 0;
    virtual void SetInstrumentBigEndian(bool bigEndian) = 0;
    // This is the value a call falls back on when its timeout is -2 or less. Members without a
    // timeout parameter, such as Printf and Queryf, offer no way to replace it for one call.
    virtual HRESULT SetTimeout(LONG milliseconds) = 0;
    virtual HRESULT GetTimeout(LONG* milliseconds) = 0;
    // Not the same as the read terminator: this single byte makes the channel end a read, while
    // the read terminator is text the buffer strips from the end of a message.
    virtual HRESULT SetTerminationCharacter(BYTE character) = 0;
    virtual HRESULT GetTerminationCharacter(BYTE* character) = 0;
    // The buffer switches this off while it reads binary data from the device, because a data byte
    // may equal the character and would end the read early. It puts the setting back afterwards,
    // even when the read failed.
    virtual HRESULT SetTerminationCharacterEnabled(bool enabled) = 0;
    virtual HRESULT GetTerminationCharacterEnabled(bool* enabled) = 0;
    // In the buffer, a `which` that names neither side succeeds and changes nothing. A size of
    // zero or less is refused, and so is a read size that cannot hold the read terminator plus one
    // byte: "\r\n" needs at least 3. Resizing has effects on the line: the rest of an unfinished
    // reply is discarded, and pending output is sent with END before its area is replaced.
    virtual HRESULT SetBufferSize(int which, int size) = 0;
    virtual HRESULT GetReadBufferSize(int* size) = 0;
    // The capacity reported leaves out the extra room held for the write terminator.
    virtual HRESULT GetWriteBufferSize(int* size) = 0;
    // With nothing buffered this sends nothing, not even a terminator. Sent or failed, the bytes
    // leave the buffer, so a broken message is never glued to the next command; a caller that
    // wants to retry must write it again. A send that takes fewer bytes than offered counts as an
    // error.
    virtual HRESULT FlushWriteBuffer(bool sendEnd, LONG timeout) = 0;
    // Drops the rest of the current message by reading until the status is no longer
    // IO_S_MORE_DATA, so it can wait on the device. If the message has already ended, or the
    // exchange is out of step, it clears the buffer without waiting.
    virtual HRESULT FlushReadBuffer(LONG timeout) = 0;
    virtual HRESULT Lock(int accessMode, LONG timeout, const std::string& requestedKey, std::string& accessKey) = 0;
    virtual HRESULT Unlock() = 0;
    // After a run of NoPoll calls, one call here can take the place of a poll after each transfer.
    virtual HRESULT PollInstrumentErrors() = 0;

    // Formatted transfers.
    virtual HRESULT Printf(const char* format, ...) = 0;
    virtual HRESULT PrintfNoPoll(const char* format, ...) = 0;
    // The va_list comes by pointer so that the caller's list advances with the arguments consumed.
    // On platforms where va_list is an array type, a va_list received as a function parameter has
    // decayed to a pointer and its address has the wrong type: va_copy it to a local first.
    virtual HRESULT VPrintf(const char* format, va_list* args, LONG timeout) = 0;
    virtual HRESULT VPrintfNoPoll(const char* format, va_list* args, LONG timeout) = 0;
    virtual HRESULT Scanf(const char* format, ...) = 0;
    virtual HRESULT ScanfNoPoll(const char* format, ...) = 0;
    // Has its own name because an overload of Scanf could not tell a time-out from the first
    // variadic argument. The timeout is the last named parameter, so va_start must name it and not
    // the format.
    virtual HRESULT ScanfWithTimeout(const char* format, LONG timeout, ...) = 0;
    virtual HRESULT ScanfWithTimeoutNoPoll(const char* format, LONG timeout, ...) = 0;
    virtual HRESULT VScanf(const char* format, va_list* args, LONG timeout) = 0;
    virtual HRESULT VScanfNoPoll(const char* format, va_list* args, LONG timeout) = 0;
    // One argument list serves both formats, the values to write ahead of the pointers to read
    // into. A conversion too many or too few in writeFormat therefore shifts every argument
    // readFormat takes.
    virtual HRESULT Queryf(const char* writeFormat, const char* readFormat, ...) = 0;
    virtual HRESULT QueryfNoPoll(const char* writeFormat, const char* readFormat, ...) = 0;
    virtual HRESULT QueryfWithTimeout(const char* writeFormat, const char* readFormat, LONG timeout, ...) = 0;
    virtual HRESULT QueryfWithTimeoutNoPoll(const char* writeFormat, const char* readFormat, LONG timeout, ...) = 0;
    // Here the single list matters most: the read half must continue where the write half stopped,
    // which the pointer makes possible.
    virtual HRESULT VQueryf(const char* writeFormat, const char* readFormat, va_list* args, LONG timeout) = 0;
    virtual HRESULT VQueryfNoPoll(const char* writeFormat, const char* readFormat, va_list* args, LONG timeout) = 0;

    // Queries.
    virtual HRESULT QueryString(const std::string& command, BSTR* result, LONG timeout) = 0;
    // Fills the caller's own string. The BSTR overload instead hands out a string the caller frees
    // with SysFreeString, as COM requires for out parameters.
    virtual HRESULT QueryString(const std::string& command, std::string& result, LONG timeout) = 0;
    virtual HRESULT QueryStringNoPoll(const std::string& command, BSTR* result, LONG timeout) = 0;
    virtual HRESULT QueryStringNoPoll(const std::string& command, std::string& result, LONG timeout) = 0;
// DORVEX_X stamps out one pure virtual per type in the element list, and is undefined after each
// use because the next block gives it another body. Adding a type to the list adds a member to
// every such group: each implementing class must define them all, and all code using the interface
// must be rebuilt, since the vtable layout shifts.
#define DORVEX_X(T) \
    virtual HRESULT QueryNumber(const std::string& command, T* value, bool flushAfter, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
#define DORVEX_X(T) \
    virtual HRESULT QueryNumberNoPoll(const std::string& command, T* value, bool flushAfter, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT QueryList(const std::string& command, SAFEARRAY** data, LONG elementType,
                              const std::string& separators, LONG timeout) = 0;
    // The caller provides room for count strings and frees each one it receives; actualCount tells
    // how many there are.
    virtual HRESULT QueryList(const std::string& command, BSTR* values, LONG count, LONG* actualCount,
                              const std::string& separators, LONG timeout) = 0;
// The pointer type selects the overload and so the element type, which the SAFEARRAY form has to
// be told through elementType. Pointers do not convert between element types, so an array of an
// unlisted type does not compile.
#define DORVEX_X(T)                                                                                 \
    virtual HRESULT QueryList(const std::string& command, T* values, LONG count, LONG* actualCount, \
                              const std::string& separators, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT QueryListNoPoll(const std::string& command, SAFEARRAY** data, LONG elementType,
                                    const std::string& separators, LONG timeout) = 0;
    virtual HRESULT QueryListNoPoll(const std::string& command, BSTR* values, LONG count, LONG* actualCount,
                                    const std::string& separators, LONG timeout) = 0;
#define DORVEX_X(T)                                                                                       \
    virtual HRESULT QueryListNoPoll(const std::string& command, T* values, LONG count, LONG* actualCount, \
                                    const std::string& separators, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

    // Writes of bytes and text.
    virtual HRESULT Write(SAFEARRAY* data, int count, int* written, bool sendEnd, LONG timeout) = 0;
    // With sendEnd false the bytes may just wait in the buffer. A full area goes out only when
    // more bytes follow: with a capacity of 4, ten bytes leave as 4 and 4 with 2 waiting, while
    // eight leave as 4 with 4 waiting for the END flush. The buffer sets *written on success only,
    // without counting the terminator.
    virtual HRESULT Write(const char* data, int count, int* written, bool sendEnd, LONG timeout) = 0;
    // An int argument narrows to a byte: 300 would go out as 44.
    virtual HRESULT Write(BYTE value, bool sendEnd, LONG timeout) = 0;
    // The buffer checks count against the array and refuses a negative one or one beyond its
    // length: 9 on an array of 8 sends nothing.
    virtual HRESULT WriteNoPoll(SAFEARRAY* data, int count, int* written, bool sendEnd, LONG timeout) = 0;
    virtual HRESULT WriteNoPoll(const char* data, int count, int* written, bool sendEnd, LONG timeout) = 0;
    virtual HRESULT WriteNoPoll(BYTE value, bool sendEnd, LONG timeout) = 0;
    // The buffer measures a C string with strlen, so it stops at the first NUL; data that may
    // contain one belongs in Write, which takes a count.
    virtual HRESULT WriteString(const char* text, bool sendEnd, LONG timeout) = 0;
    // A bare nullptr does not compile as the text, since it fits the char pointer and the BSTR
    // equally well.
    virtual HRESULT WriteString(BSTR text, bool sendEnd, LONG timeout) = 0;
    virtual HRESULT WriteString(const std::string& text, bool sendEnd, LONG timeout) = 0;
    virtual HRESULT WriteStringNoPoll(const char* text, bool sendEnd, LONG timeout) = 0;
    virtual HRESULT WriteStringNoPoll(BSTR text, bool sendEnd, LONG timeout) = 0;
    virtual HRESULT WriteStringNoPoll(const std::string& text, bool sendEnd, LONG timeout) = 0;

    // Typed writes: numbers.
#define DORVEX_X(T) virtual HRESULT WriteNumber(const std::string& command, T value, bool sendEnd, LONG timeout) = 0;
    // The value's static type picks the overload. A type outside the list may convert equally well
    // to several and make the call ambiguous; a cast settles it.
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
#define DORVEX_X(T) virtual HRESULT WriteNumber(T value, bool sendEnd, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
#define DORVEX_X(T) \
    virtual HRESULT WriteNumberNoPoll(const std::string& command, T value, bool sendEnd, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
#define DORVEX_X(T) virtual HRESULT WriteNumberNoPoll(T value, bool sendEnd, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

    // Typed writes: lists.
    virtual HRESULT WriteList(const std::string& command, SAFEARRAY* data, const std::string& separators, bool sendEnd,
                              LONG timeout) = 0;
// The count cannot be checked against a plain pointer: the caller must make sure that many
// elements exist.
#define DORVEX_X(T)                                                                                                   \
    virtual HRESULT WriteList(const std::string& command, const T* values, LONG count, const std::string& separators, \
                              bool sendEnd, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT WriteList(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout) = 0;
// Without a command, the list can continue a message that an earlier write left open with sendEnd
// false.
#define DORVEX_X(T)                                                                                     \
    virtual HRESULT WriteList(const T* values, LONG count, const std::string& separators, bool sendEnd, \
                              LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT WriteListNoPoll(const std::string& command, SAFEARRAY* data, const std::string& separators,
                                    bool sendEnd, LONG timeout) = 0;
#define DORVEX_X(T)                                                                          \
    virtual HRESULT WriteListNoPoll(const std::string& command, const T* values, LONG count, \
                                    const std::string& separators, bool sendEnd, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT WriteListNoPoll(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout) = 0;
#define DORVEX_X(T)                                                                                           \
    virtual HRESULT WriteListNoPoll(const T* values, LONG count, const std::string& separators, bool sendEnd, \
                                    LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

    // Typed writes: definite-length binary blocks.
    virtual HRESULT WriteBinaryBlock(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout) = 0;
// count is in elements, while the length in a definite-length block header is in bytes: 300
// two-byte values make 600 bytes and the header "#3600", where 3 is the number of length digits.
#define DORVEX_X(T)                                                                                       \
    virtual HRESULT WriteBinaryBlock(const std::string& command, const T* data, LONG count, bool sendEnd, \
                                     LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT WriteBinaryBlock(SAFEARRAY* data, bool sendEnd, LONG timeout) = 0;
#define DORVEX_X(T) virtual HRESULT WriteBinaryBlock(const T* data, LONG count, bool sendEnd, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT WriteBinaryBlockNoPoll(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout) = 0;
#define DORVEX_X(T)                                                                                             \
    virtual HRESULT WriteBinaryBlockNoPoll(const std::string& command, const T* data, LONG count, bool sendEnd, \
                                           LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT WriteBinaryBlockNoPoll(SAFEARRAY* data, bool sendEnd, LONG timeout) = 0;
#define DORVEX_X(T) virtual HRESULT WriteBinaryBlockNoPoll(const T* data, LONG count, bool sendEnd, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

    // Reads of bytes and text.
    virtual HRESULT Read(SAFEARRAY** data, int count, bool flushAfter, LONG timeout) = 0;
    // IO_S_MORE_DATA is a success that says the message goes on, so SUCCEEDED alone does not show
    // its end. For the reply "12\n" with read terminator "\n", a count of 2 gives S_OK and a count
    // of 1 gives IO_S_MORE_DATA. When the buffer's read fails, *actual still counts the bytes
    // delivered before the failure.
    virtual HRESULT Read(char* data, int count, int* actual, bool flushAfter, LONG timeout) = 0;
    // No count comes back here. The buffer's own one-character read succeeds with a NUL when the
    // message ended without another byte, which looks like a real NUL.
    virtual HRESULT Read(BYTE* value, LONG timeout) = 0;
    // The buffer allocates count bytes up front and shrinks the array to what arrived: 3 bytes for
    // a count of 100 give 3 elements. On failure it destroys the array and leaves *data null; on
    // success the caller destroys it.
    virtual HRESULT ReadNoPoll(SAFEARRAY** data, int count, bool flushAfter, LONG timeout) = 0;
    virtual HRESULT ReadNoPoll(char* data, int count, int* actual, bool flushAfter, LONG timeout) = 0;
    virtual HRESULT ReadNoPoll(BYTE* value, LONG timeout) = 0;
    virtual HRESULT ReadString(BSTR* result, LONG timeout) = 0;
    virtual HRESULT ReadString(std::string& result, LONG timeout) = 0;
    virtual HRESULT ReadStringNoPoll(BSTR* result, LONG timeout) = 0;
    virtual HRESULT ReadStringNoPoll(std::string& result, LONG timeout) = 0;

    // Typed reads: numbers and lists.
#define DORVEX_X(T) virtual HRESULT ReadNumber(T* value, bool flushAfter, LONG timeout) = 0;
    // With flushAfter false the rest of the message stays for the next read; with true, reading
    // one number from "1.5,2.5" loses the 2.5.
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
#define DORVEX_X(T) virtual HRESULT ReadNumberNoPoll(T* value, bool flushAfter, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT ReadList(SAFEARRAY** data, LONG elementType, const std::string& separators, LONG timeout) = 0;
    virtual HRESULT ReadList(BSTR* values, LONG count, LONG* actualCount, const std::string& separators,
                             LONG timeout) = 0;
#define DORVEX_X(T) \
    virtual HRESULT ReadList(T* values, LONG count, LONG* actualCount, const std::string& separators, LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT ReadListNoPoll(SAFEARRAY** data, LONG elementType, const std::string& separators, LONG timeout) = 0;
    virtual HRESULT ReadListNoPoll(BSTR* values, LONG count, LONG* actualCount, const std::string& separators,
                                   LONG timeout) = 0;
#define DORVEX_X(T)                                                                                         \
    virtual HRESULT ReadListNoPoll(T* values, LONG count, LONG* actualCount, const std::string& separators, \
                                   LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

    // Typed reads: definite-length binary blocks.
    virtual HRESULT ReadBinaryBlock(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                                    LONG timeout) = 0;
// Block data may hold any byte value, including the termination character and the read terminator,
// so it needs the buffer's binary read, which hides neither, and not the text read.
#define DORVEX_X(T)                                                                                              \
    virtual HRESULT ReadBinaryBlock(T* data, LONG count, LONG* actualCount, bool skipToHeader, bool discardRest, \
                                    LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X
    virtual HRESULT ReadBinaryBlockNoPoll(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                                          LONG timeout) = 0;
#define DORVEX_X(T)                                                                                                    \
    virtual HRESULT ReadBinaryBlockNoPoll(T* data, LONG count, LONG* actualCount, bool skipToHeader, bool discardRest, \
                                          LONG timeout) = 0;
    DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

    // Staying in step. The marker is a query the instrument answers in order, once everything sent
    // before it is done, with `reply` (compared without the read terminator); the session sends it
    // after a failed read, before its next command, and drops everything up to its reply ("*OPC?" and
    // "1" unless set). Kept across Close, like the terminators.
    virtual void SetInStepMarker(const std::string& query, const std::string& reply) = 0;
    // A query judged where it is read, in one operation under one time-out: the command, its whole reply (kept with
    // any NUL in it) and the reader's verdict. A reply the reader refuses, or one with a NUL inside, fails the call
    // with the reply quoted, and the session proves it is in step before its next query. No status poll. `failure`,
    // when given, tells what kept the call from a usable reply.
    virtual HRESULT QueryJudged(const std::string& command, std::string& reply, CReplyParser parse, LONG timeout,
                                ReplyFailure* failure) = 0;

protected:
    // Protected and not virtual: a session cannot be deleted through this interface, so its owner
    // must hold it by its concrete type.
    ~IIoSession() = default;
};
