// Strict parsing of the resource names the stand-in serves. Nothing of the caller's text reaches a host lookup or
// a device path before it has passed this parser.
#pragma once

#include <comrt/types.h>

#include <cstdint>
#include <string>
#include <string_view>

struct CVisaResource {
    enum class Kind {
        Socket,
        Serial
    };
    Kind kind = Kind::Socket;
    int board = 0;
    std::string host;          // Socket: a host name or a numeric address
    uint16_t port = 0;         // Socket
    std::string devicePath;    // Serial: the device the name gives ("ASRL/dev/ttyUSB0::INSTR"), else empty
    std::string canonical;     // "TCPIP0::host::port::SOCKET", "ASRL1::INSTR", "ASRL/dev/ttyUSB0::INSTR"
    std::string interfaceName; // "TCPIP0", "ASRL1", "ASRL/dev/ttyUSB0"
    std::string resourceClass; // "SOCKET", "INSTR"
};

// S_OK and `out` filled; VISA_E_INV_RSRC_NAME for malformed text; VISA_E_NSUP_OPER for a well-formed name of a kind
// the stand-in does not serve. `error` then holds a description that quotes the name safely.
HRESULT ParseVisaResourceName(std::string_view text, CVisaResource& out, std::string& error);

// The text made printable for an error description (control and non-ASCII bytes escaped, long text cut).
std::string VisaQuoteForMessage(std::string_view text);
