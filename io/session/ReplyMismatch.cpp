// A reply that does not match its format: the error information names the format and the start of what was read.

#include "contracts/IErrorReporter.h"
#include "io/format/FormattedIo.h"
#include "io/session/IoSession.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Enough of the reply to recognise it; instrument bytes are shown escaped, never as they are.
constexpr std::size_t kShownBytes = 40;

std::string Quoted(std::string_view text)
{
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kShownBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += text.size() > kShownBytes ? "'..." : "'";
    return out;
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
