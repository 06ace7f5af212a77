// A reply that does not match its format: the error information names the format and the start of what was read.

#include "contracts/IErrorReporter.h"
#include "contracts/ReplyQuote.h"
#include "io/format/FormattedIo.h"
#include "io/session/IoSession.h"

#include <string>
#include <string_view>

namespace {

// Quoted by the one rule for a reply in a failure text (ShownReply): line ends trimmed, control bytes and NUL shown
// as '?', cut at 120 characters. The format is shown the same way.
std::string Quoted(std::string_view text)
{
    return "'" + ShownReply(text) + "'";
}

} // namespace

HRESULT CIoSession::ScanBuffer(CInstrBuffer& buffer, const char* format, va_list* args)
{
    const std::string_view text = format != nullptr ? format : "";
    // Whether what the buffer holds belongs to this read: a reply already in progress, or one fetched now.
    const bool pending = buffer.ReplyPending();
    const uint64_t chunks = buffer.ChunksRead();
    const HRESULT hr = CFormattedIo::Scanf(&buffer, EnumFormatter(), text, args);
    if (hr != E_UNEXPECTED)
        return hr;
    // A reply that does not match may answer another command.
    buffer.Exchange().Distrust();
    if (Reporter() == nullptr)
        return hr;
    std::string detail = "The reply does not match the format " + Quoted(text) + "; ";
    if (pending || buffer.ChunksRead() != chunks)
        detail += "it reads " + Quoted(buffer.ChunkRead()) + ".";
    else
        detail += "nothing was read.";
    Reporter()->ReportUnexpectedResponse(detail);
    return hr;
}
