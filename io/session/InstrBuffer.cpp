#include "io/session/InstrBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <comrt/errorinfo.h>

#include "contracts/ValidateSafeArray.h"
#include "contracts/IErrorReporter.h"
#include "io/session/ILowLevelIo.h"

namespace {

char* AllocateWithNew(std::size_t bytes)
{
    return new (std::nothrow) char[bytes];
}

} // namespace

CInstrBuffer::CInstrBuffer(CExchange& exchange, ILowLevelIo* io, IErrorReporter* reporter, AreaAllocator allocate)
    : m_io(io), m_reporter(reporter), m_exchange(exchange), m_allocate(allocate != nullptr ? allocate : &AllocateWithNew)
{
}

CInstrBuffer::~CInstrBuffer() = default;

HRESULT CInstrBuffer::AllocateAreas()
{
    HRESULT hr = AllocateReadArea(kDefaultCapacity);
    if (FAILED(hr)) {
        return hr;
    }
    return AllocateWriteArea(kDefaultCapacity);
}

CInstrBuffer::Area CInstrBuffer::NewArea(std::size_t bytes)
{
    Area area(m_allocate(bytes));
    if (area) {
        std::memset(area.get(), 0, bytes);
    }
    return area;
}

HRESULT CInstrBuffer::AllocateReadArea(int size)
{
    // The new area is made before the old one goes, so a failure leaves the buffer usable.
    Area area = NewArea(static_cast<std::size_t>(size));
    if (!area) {
        return m_reporter->ReportOutOfMemory("Couldn't allocate formatted I/O read buffer with a capacity of " +
                                             std::to_string(size) + " bytes.");
    }
    m_readArea = std::move(area);
    m_readCapacity = size;
    ResetReadState();
    return S_OK;
}

HRESULT CInstrBuffer::AllocateWriteArea(int size)
{
    const std::size_t room = m_exchange.Rules().writeTerminator.size();
    Area area = NewArea(static_cast<std::size_t>(size) + room);
    if (!area) {
        return m_reporter->ReportOutOfMemory("Couldn't allocate formatted I/O write buffer with a capacity of " +
                                             std::to_string(size) + " bytes.");
    }
    m_writeArea = std::move(area);
    m_terminatorRoom = room;
    m_writeCapacity = size;
    m_writeCount = 0;
    return S_OK;
}

HRESULT CInstrBuffer::MakeRoomForWriteTerminator(std::size_t length)
{
    if (length <= m_terminatorRoom) {
        return S_OK;
    }
    Area area = NewArea(static_cast<std::size_t>(m_writeCapacity) + length);
    if (!area) {
        return m_reporter->ReportOutOfMemory("Couldn't allocate formatted I/O write buffer with a capacity of " +
                                             std::to_string(m_writeCapacity) + " bytes.");
    }
    if (m_writeCount > 0) {
        std::memcpy(area.get(), m_writeArea.get(), static_cast<std::size_t>(m_writeCount));
    }
    m_writeArea = std::move(area);
    m_terminatorRoom = length;
    return S_OK;
}

HRESULT CInstrBuffer::RefuseCount(const char* parameter, int value)
{
    return m_reporter->ReportInvalidLongValueInCurrentMethod(parameter, value, "%d", "");
}

void CInstrBuffer::ResetReadState()
{
    m_unread = 0;
    m_visible = 0;
    m_position = 0;
    m_ended = true;
    m_terminatorConsumed = false;
    m_deliveredNothing = false;
}

// ---- read side ----

HRESULT CInstrBuffer::FillReadArea()
{
    // Bytes held back at the end of the previous chunk of this message (a possible start of the
    // read terminator) move to the front and the next chunk follows them.
    const int carry = m_ended ? 0 : m_unread;
    if (carry > 0 && m_position > 0) {
        std::memmove(m_readArea.get(), m_readArea.get() + m_position, static_cast<std::size_t>(carry));
        m_position = 0;
    }
    int received = 0;
    HRESULT hr = m_exchange.Receive(m_readArea.get() + carry, m_readCapacity - carry, &received);
    if (FAILED(hr)) {
        return hr;
    }
    ++m_chunksRead;
    m_position = 0;
    m_unread = carry + std::clamp(received, 0, m_readCapacity - carry);
    m_ended = hr != IO_S_MORE_DATA;
    m_terminatorConsumed = false;
    m_visible = m_unread - TerminatorBytesAtEnd();
    return hr;
}

int CInstrBuffer::TerminatorBytesAtEnd() const
{
    const int length = static_cast<int>(ReadTerminator().size());
    const char* end = m_readArea.get() + m_position + m_unread;
    if (m_ended) {
        // The whole terminator ends the message: hidden from formatted reads.
        const bool hidden = length > 0 && m_unread >= length &&
                            std::memcmp(end - length, ReadTerminator().data(), static_cast<std::size_t>(length)) == 0;
        return hidden ? length : 0;
    }
    // Mid-message, a chunk may end inside the terminator: hold back the longest tail that starts
    // it, so that a terminator split between two chunks is still recognised.
    return TerminatorStartAtEnd(end, std::min(m_unread, m_readCapacity - 1));
}

int CInstrBuffer::TerminatorStartAtEnd(const char* end, int available) const
{
    const int length = static_cast<int>(ReadTerminator().size());
    for (int k = std::min(length - 1, available); k > 0; --k) {
        if (std::memcmp(end - k, ReadTerminator().data(), static_cast<std::size_t>(k)) == 0) {
            return k;
        }
    }
    return 0;
}

void CInstrBuffer::TakeBytes(char* destination, int n, bool hideTerminator)
{
    if (n <= 0) {
        return;
    }
    std::memcpy(destination, m_readArea.get() + m_position, static_cast<std::size_t>(n));
    m_unread -= n;
    m_visible = std::max(m_visible - n, 0);
    m_position += n;
    m_terminatorConsumed = false;

    const int length = static_cast<int>(ReadTerminator().size());
    if (hideTerminator && m_ended && length > 0 && m_unread == length &&
        std::memcmp(m_readArea.get() + m_position, ReadTerminator().data(), static_cast<std::size_t>(length)) == 0) {
        m_unread = 0;
        m_visible = 0;
        m_position += length;
        m_terminatorConsumed = true;
    }
}

HRESULT CInstrBuffer::Read(char* data, int count, int* actual, bool flushAfter)
{
    if (data == nullptr) {
        return m_reporter->ReportNullPointerInCurrentMethod("pBuf", "");
    }
    if (count < 0) {
        return RefuseCount("count", count);
    }

    HRESULT hr = S_OK;
    int taken = 0;
    if (count > 0 && m_visible == 0 && m_ended) {
        hr = FillReadArea(); // a new message
    }
    // As for ReadChar, the chunk's last visible byte is handed out only once it is known whether
    // the message ends behind it, so that the read that takes a reply's last byte says so.
    // A failed read ends the read at once: a second wait could only hide the first failure.
    while (SUCCEEDED(hr) && taken < count) {
        bool stalled = false;
        if (!m_ended && m_visible <= 1 && (m_visible == 0 || m_unread < m_readCapacity)) {
            // The held-back bytes move to the front and the next chunk follows them.
            const int before = m_unread;
            hr = FillReadArea();
            if (FAILED(hr)) {
                // What the area still shows is delivered with the failure.
                const int n = std::min(count - taken, m_visible);
                TakeBytes(data + taken, n, true);
                taken += n;
                break;
            }
            // A device that keeps saying "more" without a byte cannot hold the read.
            stalled = !m_ended && m_unread == before;
        }
        if (m_visible == 0) {
            if (!m_ended && !stalled) {
                continue; // all the chunk brought may start the terminator: the next one tells
            }
            break;
        }
        int n = std::min(count - taken, m_visible);
        if (n == m_visible && n == count - taken && !m_ended && !stalled && m_unread - n + 1 < m_readCapacity) {
            --n; // the last one waits for the read-ahead
        }
        TakeBytes(data + taken, n, true);
        taken += n;
        if (stalled) {
            break;
        }
    }

    if (actual != nullptr) {
        *actual = taken;
    }
    if (FAILED(hr)) {
        return hr;
    }
    if (flushAfter) {
        return FlushReadBuffer();
    }
    return (m_visible > 0 || !m_ended) ? IO_S_MORE_DATA : S_OK;
}

HRESULT CInstrBuffer::ReadBulk(char* data, int count, int* actual, bool* direct)
{
    *direct = false;
    // What the area still shows of the message is handed out first, all but its last byte while
    // the message goes on, so that the ordinary read makes no chunk-sized transfers of its own.
    if (count <= m_readCapacity) {
        return Read(data, count, actual, false);
    }
    const bool newMessage = m_ended && m_visible == 0;
    if (!newMessage && (m_ended || m_visible > 1)) {
        return Read(data, std::min(count, m_ended ? m_visible : m_visible - 1), actual, false);
    }
    // A new message, or one with at most its last byte and a possible start of the terminator
    // left in the area: those lead, and the device's bytes follow them in the caller's memory.
    const int carry = newMessage ? 0 : m_unread;
    if (carry > 0) {
        std::memcpy(data, m_readArea.get() + m_position, static_cast<std::size_t>(carry));
    }
    int received = 0;
    const HRESULT hr = m_exchange.Receive(data + carry, count - carry, &received);
    if (FAILED(hr)) {
        // The area keeps its bytes: they lead whatever the transport kept for the next read.
        *actual = 0;
        return hr;
    }
    ++m_chunksRead;
    *direct = true;
    int total = carry + std::clamp(received, 0, count - carry);
    ResetReadState();
    m_ended = hr != IO_S_MORE_DATA;
    const int length = static_cast<int>(ReadTerminator().size());
    if (m_ended) {
        // The whole terminator at the end of the message stays hidden.
        if (length > 0 && total >= length &&
            std::memcmp(data + total - length, ReadTerminator().data(), static_cast<std::size_t>(length)) == 0) {
            total -= length;
        }
    } else {
        // A tail that may start the terminator waits in the area for the bytes behind it.
        const int held = TerminatorStartAtEnd(data + total, total);
        total -= held;
        if (held > 0) {
            std::memcpy(m_readArea.get(), data + total, static_cast<std::size_t>(held));
            m_unread = held;
        }
    }
    *actual = total;
    return m_ended ? S_OK : IO_S_MORE_DATA;
}

HRESULT CInstrBuffer::ReadBstr(BSTR* text, int count, bool flushAfter)
{
    if (text == nullptr) {
        return m_reporter->ReportNullPointerInCurrentMethod("pbstrBuf", "");
    }
    *text = nullptr;
    if (count < 0) {
        return RefuseCount("count", count);
    }
    std::unique_ptr<char[]> temporary(new (std::nothrow) char[static_cast<std::size_t>(count) + 1]);
    if (!temporary) {
        return m_reporter->ReportOutOfMemory("Could not allocate BSTR memory for Read.");
    }
    int taken = 0;
    HRESULT hr = Read(temporary.get(), count, &taken, flushAfter);
    if (FAILED(hr)) {
        return hr;
    }
    // The bytes are kept as they came, not widened: the BSTR carries them byte for byte.
    BSTR result = SysAllocStringByteLen(temporary.get(), static_cast<UINT>(taken));
    if (result == nullptr) {
        return m_reporter->ReportOutOfMemory("Could not allocate BSTR memory for Read.");
    }
    *text = result;
    return hr;
}

HRESULT CInstrBuffer::ReadSafeArray(SAFEARRAY** data, int count, bool flushAfter)
{
    if (data == nullptr) {
        return m_reporter->ReportNullPointerInCurrentMethod("ppsaBuf", "");
    }
    *data = nullptr;
    if (count < 0) {
        return RefuseCount("count", count);
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
    if (array == nullptr) {
        return m_reporter->ReportOutOfMemory("Could not allocate SAFEARRAY memory for Read.");
    }

    void* bytes = nullptr;
    HRESULT hr = SafeArrayAccessData(array, &bytes);
    int taken = 0;
    if (SUCCEEDED(hr)) {
        hr = Read(static_cast<char*>(bytes), count, &taken, flushAfter);
        const HRESULT unlocked = SafeArrayUnaccessData(array);
        if (SUCCEEDED(hr)) {
            hr = unlocked;
        }
    }
    if (SUCCEEDED(hr) && taken < count) {
        SAFEARRAYBOUND bound{static_cast<ULONG>(taken), 0};
        hr = SafeArrayRedim(array, &bound);
    }
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
    }
    *data = array;
    return hr;
}

HRESULT CInstrBuffer::ReadCharSlow(char* c)
{
    int taken = 0;
    const HRESULT hr = Read(c, 1, &taken, false);
    m_deliveredNothing = SUCCEEDED(hr) && taken == 0;
    if (m_deliveredNothing) {
        *c = '\0'; // the message ended without another character
    }
    return hr;
}

HRESULT CInstrBuffer::UnreadCharSlow()
{
    if (m_deliveredNothing && m_visible == 0) {
        return S_OK;
    }
    if (m_terminatorConsumed) {
        // Give back the last visible byte: the terminator goes back to being hidden behind it.
        const int length = static_cast<int>(ReadTerminator().size());
        m_terminatorConsumed = false;
        m_position -= length;
        m_unread += length;
        --m_position;
        ++m_unread;
        ++m_visible;
        return S_OK;
    }
    if (m_position > 0) {
        --m_position;
        ++m_unread;
        ++m_visible;
        return S_OK;
    }
    return m_reporter->ReportOutOfMemory("Can't push character back into read buffer.  Buffer has not been read from.");
}

HRESULT CInstrBuffer::ReadBinary(char* data, int count, int* actual, bool flushAfter)
{
    if (data == nullptr) {
        return m_reporter->ReportNullPointerInCurrentMethod("pBuf", "");
    }
    if (count < 0) {
        return RefuseCount("count", count);
    }

    const int fromArea = std::min(count, m_unread);
    // Once the message has ended, what is left of it in the area is all there is: the device is
    // asked for more only when the area is empty (a new message, or one the read area saw end
    // at a data byte that equals the termination character).
    const bool restInArea = m_ended && m_unread > 0;
    const int missing = restInArea ? 0 : count - fromArea;
    // The termination character is switched off only while the device is read, since a byte
    // of binary data may equal it; a read served from the area needs no device call.
    const bool needsDevice = missing > 0 || (flushAfter && !m_ended);

    bool switchedOff = false;
    if (needsDevice) {
        bool enabled = false;
        HRESULT hr = m_io->GetTerminationCharacterEnabled(&enabled);
        if (FAILED(hr)) {
            return hr;
        }
        if (enabled) {
            hr = m_io->SetTerminationCharacterEnabled(false);
            if (FAILED(hr)) {
                return hr;
            }
            switchedOff = true;
        }
    }

    TakeBytes(data, fromArea, false);
    int delivered = fromArea;
    HRESULT hr = S_OK;
    if (missing > 0) {
        int received = 0;
        hr = m_exchange.Receive(data + fromArea, missing, &received);
        delivered += std::clamp(received, 0, missing);
        // The area is used up and the device's bytes went past it: nothing in it to give back.
        m_position = 0;
        m_terminatorConsumed = false;
        if (SUCCEEDED(hr)) {
            m_ended = hr != IO_S_MORE_DATA;
        }
    } else {
        hr = (m_unread > 0 || !m_ended) ? IO_S_MORE_DATA : S_OK;
    }
    if (actual != nullptr) {
        *actual = delivered;
    }

    if (flushAfter && SUCCEEDED(hr)) {
        hr = FlushReadBuffer();
    }
    if (switchedOff) {
        const HRESULT restored = m_io->SetTerminationCharacterEnabled(true);
        if (SUCCEEDED(hr) && FAILED(restored)) {
            hr = restored;
        }
    }
    return hr;
}

HRESULT CInstrBuffer::FlushReadBuffer()
{
    // Out of step the rest is not waited for: the exchange drops it with everything else before the next command.
    HRESULT hr = S_OK;
    if (!m_ended && !m_exchange.OutOfStep()) {
        hr = DiscardMessage();
    }
    ResetReadState();
    return hr;
}

HRESULT CInstrBuffer::StartQuery()
{
    return FlushReadBuffer();
}

HRESULT CInstrBuffer::DiscardMessage()
{
    char dropped[kDiscardChunk];
    HRESULT hr = S_OK;
    do {
        hr = m_exchange.Receive(dropped, kDiscardChunk, nullptr);
    } while (hr == IO_S_MORE_DATA);
    ResetReadState();
    return hr;
}

// ---- write side ----

HRESULT CInstrBuffer::WriteStep(const char* data, int count, int* written, bool sendEnd)
{
    HRESULT hr = S_OK;
    int copied = 0;
    for (;;) {
        // A full area goes out only when more bytes follow: data that end exactly at the
        // capacity stay for the END flush, which then ends the message.
        if (m_writeCount >= m_writeCapacity && copied < count) {
            hr = FlushWriteBuffer(false);
            if (FAILED(hr)) {
                break;
            }
        }
        const int n = std::min(count - copied, m_writeCapacity - m_writeCount);
        if (n > 0) {
            std::memcpy(m_writeArea.get() + m_writeCount, data + copied, static_cast<std::size_t>(n));
            m_writeCount += n;
            copied += n;
        }
        if (copied >= count) {
            break;
        }
    }

    if (FAILED(hr)) {
        // The message is broken: drop it rather than let a later END flush complete it.
        m_writeCount = 0;
        return hr;
    }
    if (sendEnd) {
        hr = FlushWriteBuffer(true);
    }
    if (SUCCEEDED(hr) && written != nullptr) {
        *written = copied;
    }
    return hr;
}

HRESULT CInstrBuffer::WriteChar(char c, bool sendEnd)
{
    return WriteStep(&c, 1, nullptr, sendEnd);
}

HRESULT CInstrBuffer::WriteBytes(const char* data, int count, int* written, bool sendEnd)
{
    if (data == nullptr) {
        return m_reporter->ReportNullPointerInCurrentMethod("pBuf", "");
    }
    if (count < 0) {
        return RefuseCount("count", count);
    }
    return WriteStep(data, count, written, sendEnd);
}

HRESULT CInstrBuffer::WriteString(const char* text, int* written, bool sendEnd)
{
    if (text == nullptr) {
        return m_reporter->ReportNullPointerInCurrentMethod("pBuf", "");
    }
    const std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(INT32_MAX)) {
        return m_reporter->ReportInvalidValueInCurrentMethod("pBuf", "<Unknown Value>", "Text too long.");
    }
    return WriteStep(text, static_cast<int>(length), written, sendEnd);
}

HRESULT CInstrBuffer::WriteBstr(BSTR text, int* written, bool sendEnd)
{
    const std::string narrow = NarrowFromBstr(text);
    return WriteStep(narrow.data(), static_cast<int>(narrow.size()), written, sendEnd);
}

HRESULT CInstrBuffer::WriteSafeArray(SAFEARRAY* data, int count, int* written, bool sendEnd)
{
    HRESULT hr = ValidateSafeArray(data, VT_UI1, m_reporter);
    if (FAILED(hr)) {
        return hr;
    }
    // Never send more than the array holds.
    if (count < 0 || static_cast<ULONG>(count) > data->rgsabound[0].cElements) {
        return RefuseCount("count", count);
    }
    void* bytes = nullptr;
    hr = SafeArrayAccessData(data, &bytes);
    if (FAILED(hr)) {
        return hr;
    }
    hr = WriteStep(static_cast<const char*>(bytes), count, written, sendEnd);
    const HRESULT unlocked = SafeArrayUnaccessData(data);
    return SUCCEEDED(hr) && FAILED(unlocked) ? unlocked : hr;
}

int CInstrBuffer::AppendWriteTerminator()
{
    const std::string& terminator = m_exchange.Rules().writeTerminator;
    const int length = static_cast<int>(terminator.size());
    if (length == 0) {
        return 0;
    }
    if (m_writeCount >= length && std::memcmp(m_writeArea.get() + m_writeCount - length, terminator.data(),
                                              static_cast<std::size_t>(length)) == 0) {
        return 0;
    }
    std::memcpy(m_writeArea.get() + m_writeCount, terminator.data(), static_cast<std::size_t>(length));
    return length;
}

HRESULT CInstrBuffer::FlushWriteBuffer(bool sendEnd)
{
    if (m_writeCount <= 0) {
        return S_OK;
    }
    // A new message that asks for a reply starts from a clean input: what the area holds is nobody's any more.
    if (!m_exchange.MessageOpen() && CExchange::AsksForReply({m_writeArea.get(), static_cast<std::size_t>(m_writeCount)})) {
        ResetReadState();
    }

    bool switchedOff = false;
    if (!sendEnd) {
        bool enabled = false;
        HRESULT hr = m_io->GetSendEndEnabled(&enabled);
        if (FAILED(hr)) {
            return hr;
        }
        if (enabled) {
            hr = m_io->SetSendEndEnabled(false);
            if (FAILED(hr)) {
                return hr;
            }
            switchedOff = true;
        }
    }

    int size = m_writeCount;
    if (sendEnd) {
        size += AppendWriteTerminator();
    }
    int sent = 0;
    HRESULT hr = m_exchange.Send(m_writeArea.get(), size, &sent, sendEnd);
    if (SUCCEEDED(hr) && sent < size) {
        hr = m_reporter->ReportIoError("Flush of formatted I/O write buffer only successfully sent " +
                                       std::to_string(sent) + " of " + std::to_string(size) + " bytes to the device.");
    }
    // Sent or not, the bytes leave the area: a message that failed is dropped whole, never glued
    // to the next command, and a part that went out before a failure is not sent again.
    m_writeCount = 0;

    if (switchedOff) {
        const HRESULT restored = m_io->SetSendEndEnabled(true);
        if (SUCCEEDED(hr) && FAILED(restored)) {
            hr = restored;
        }
    }
    return hr;
}

// ---- sizes ----

HRESULT CInstrBuffer::SetBufferSize(int which, int size)
{
    const bool readSide = which == kIoBufferRead || which == kIoBufferBoth;
    const bool writeSide = which == kIoBufferWrite || which == kIoBufferBoth;
    if (!readSide && !writeSide) {
        return S_OK;
    }
    // An empty area could never hold a byte: writes would loop and reads never deliver.
    if (size <= 0) {
        return RefuseCount("size", size);
    }
    // A read area must hold the read terminator and one byte before it, or the terminator could
    // not be recognised and hidden, and the end of a reply could not be seen ahead.
    if (readSide && size <= static_cast<int>(ReadTerminator().size())) {
        return RefuseCount("size", size);
    }
    if (readSide) {
        HRESULT hr = FlushReadBuffer();
        if (FAILED(hr)) {
            return hr;
        }
        hr = AllocateReadArea(size);
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (writeSide) {
        HRESULT hr = FlushWriteBuffer(true);
        if (FAILED(hr)) {
            return hr;
        }
        return AllocateWriteArea(size);
    }
    return S_OK;
}

HRESULT CInstrBuffer::GetReadBufferSize(int* size)
{
    if (size == nullptr) {
        return E_POINTER;
    }
    *size = m_readCapacity;
    return S_OK;
}

HRESULT CInstrBuffer::GetWriteBufferSize(int* size)
{
    if (size == nullptr) {
        return E_POINTER;
    }
    *size = m_writeCapacity;
    return S_OK;
}
