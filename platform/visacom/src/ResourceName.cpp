/*
 * Parses a VISA resource name into the fields of a resource and builds its canonical spelling. The
 * text is split at the double colons, the first field picks the kind, and the other fields are
 * checked for that kind. The result grows in a local and is moved out only on success, so a
 * refused name leaves the caller's resource as it was and sets the error text instead. A
 * recognised kind that is not served gives VISA_E_NSUP_OPER, any other refusal
 * VISA_E_INV_RSRC_NAME.
 */
#include "ResourceName.h"

#include <visacom/VisaComTypes.h>

#include <comrt/ascii.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::string_view kSupported =
    "supported are TCPIP[board]::host::port::SOCKET, ASRL[board]::INSTR and ASRL/dev/<device>::INSTR";

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool AllDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    // An empty text has no character to fail the loop, so it is refused here.
    return !s.empty();
}

// Decimal without sign or blanks, at most maxDigits digits.
bool ParseNumber(std::string_view s, size_t maxDigits, long& value)
{
    // Callers allow 3 or 5 digits, so the value stays at or below 99999 and cannot overflow. On
    // failure `value` keeps what it held.
    if (!AllDigits(s) || s.size() > maxDigits)
        return false;
    value = 0;
    for (char c : s)
        value = value * 10 + (c - '0');
    return true;
}

// The parts are views into `text`, which must outlive them. Empty fields are kept for the caller
// to refuse: "a::::b" gives "a", "" and "b". A third colon stays with the next field, so "a:::b"
// gives "a" and ":b".
std::vector<std::string_view> SplitOnDoubleColon(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find("::", start);
        if (pos == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, pos - start));
        start = pos + 2;
    }
}

// Host names and numeric IPv4 addresses: letters, digits, '.', '-' and '_', as DNS labels allow.
bool ValidHost(std::string_view host)
{
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// The interface part "TCPIP", "ASRL" ... with an optional board number.
bool SplitInterface(std::string_view part, std::string_view keyword, long& board, bool& hasBoard)
{
    // False means either another keyword or a rest that is no board number: "TCPIP12" gives 12,
    // while "TCPIPX" and "TCPIP1234" fail. Without digits `board` is not written, so the caller's
    // initial value stands.
    if (!StartsWithNoCase(part, keyword))
        return false;
    std::string_view digits = part.substr(keyword.size());
    hasBoard = !digits.empty();
    if (!hasBoard)
        return true;
    return ParseNumber(digits, 3, board);
}

// A device below /dev, as pyvisa-py users write it: printable, without blanks and without ".." components, so the
// name can reach nothing but a device file.
bool ValidDevicePath(std::string_view path)
{
    if (path.size() <= 5 || path.size() > 255 || !path.starts_with("/dev/") || path.back() == '/')
        return false;
    // Bytes from 0x80 up are refused whether char is signed or not: they are either negative or
    // above 0x7F.
    for (char c : path)
        if (c <= 0x20 || c >= 0x7F)
            return false;
    // Walks the components after the leading slash; min() turns the npos of the last one into the
    // end of the path. An empty component, as in "/dev//x", is refused too.
    for (size_t start = 1; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == ".." || path.substr(start, end - start) == "." || end == start)
            return false;
        start = end + 1;
    }
    return true;
}

HRESULT Invalid(std::string_view text, std::string& error, std::string_view why)
{
    error = "Invalid resource name " + VisaQuoteForMessage(text) + ": " + std::string(why) + ".";
    return VISA_E_INV_RSRC_NAME;
}

} // namespace

// The limit counts input bytes, not output: an escaped byte takes four characters. Backslash and
// quote are escaped as well, so an escape in the message cannot be confused with the name's own
// text.
std::string VisaQuoteForMessage(std::string_view text)
{
    constexpr size_t kMax = 80;
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kMax; ++i) {
        // Without the cast a negative char would be widened with its sign, and 0xE9 would print as
        // \xFFFFFFE9 instead of \xE9.
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (text.size() > kMax)
        out += "...";
    out += "\"";
    return out;
}

HRESULT ParseVisaResourceName(std::string_view text, CVisaResource& out, std::string& error)
{
    if (text.empty())
        return Invalid(text, error, "the name is empty");
    if (text.size() > 512)
        return Invalid(text, error, "the name is too long");
    const std::vector<std::string_view> parts = SplitOnDoubleColon(text);
    // The split returns at least one part, so after this check parts[0] and parts.back() exist and
    // are not empty.
    for (std::string_view p : parts)
        if (p.empty())
            return Invalid(text, error, "a field is empty");

    long board = 0;
    bool hasBoard = false;
    CVisaResource r;
    if (SplitInterface(parts[0], "TCPIP", board, hasBoard) && parts[0].size() <= 8) {
        if (parts.size() == 4 && EqualsIgnoringAsciiCase(parts[3], "SOCKET")) {
            long port = 0;
            if (!ValidHost(parts[1]))
                return Invalid(text, error, "the host name has characters a host name cannot have");
            // Five digits still admit 99999; the range test is what makes the cast to uint16_t
            // below lossless.
            if (!ParseNumber(parts[2], 5, port) || port < 1 || port > 65535)
                return Invalid(text, error, "the port must be a number from 1 to 65535");
            r.kind = CVisaResource::Kind::Socket;
            r.board = static_cast<int>(board);
            r.host = std::string(parts[1]);
            r.port = static_cast<uint16_t>(port);
            r.interfaceName = "TCPIP" + std::to_string(r.board);
            r.resourceClass = "SOCKET";
            // Built from the parsed values, so spellings converge: "tcpip::Host::00080::socket"
            // becomes "TCPIP0::Host::80::SOCKET". The host keeps its case.
            r.canonical = r.interfaceName + "::" + r.host + "::" + std::to_string(port) + "::SOCKET";
            out = std::move(r);
            return S_OK;
        }
        // A socket name with its fields miscounted (a port after one colon, as in a URL) is a malformed name, not
        // a kind this stand-in does not serve.
        if (EqualsIgnoringAsciiCase(parts.back(), "SOCKET"))
            return Invalid(text, error,
                           "a socket resource is written TCPIP[board]::host::port::SOCKET, with \"::\" before the port");
    } else if (StartsWithNoCase(parts[0], "ASRL/")) {
        if (parts.size() != 2 || !EqualsIgnoringAsciiCase(parts[1], "INSTR"))
            return Invalid(text, error, "a serial resource is written ASRL[board]::INSTR or ASRL/dev/<device>::INSTR");
        // Skips the four letters of "ASRL" and keeps the slash: "ASRL/dev/ttyUSB0" gives
        // "/dev/ttyUSB0".
        const std::string_view path = parts[0].substr(4);
        if (!ValidDevicePath(path))
            return Invalid(text, error, "a serial device path is a device below /dev/, such as /dev/ttyUSB0");
        r.kind = CVisaResource::Kind::Serial;
        r.devicePath = std::string(path);
        r.interfaceName = "ASRL" + r.devicePath;
        r.resourceClass = "INSTR";
        r.canonical = r.interfaceName + "::INSTR";
        out = std::move(r);
        return S_OK;
    } else if (SplitInterface(parts[0], "ASRL", board, hasBoard) && parts[0].size() <= 7) {
        if (parts.size() == 2 && EqualsIgnoringAsciiCase(parts[1], "INSTR")) {
            r.kind = CVisaResource::Kind::Serial;
            // A serial name without a number means board 1, unlike TCPIP, where it means 0:
            // "ASRL::INSTR" becomes "ASRL1::INSTR".
            r.board = hasBoard ? static_cast<int>(board) : 1;
            r.interfaceName = "ASRL" + std::to_string(r.board);
            r.resourceClass = "INSTR";
            r.canonical = r.interfaceName + "::INSTR";
            out = std::move(r);
            return S_OK;
        }
        return Invalid(text, error, "a serial resource is written ASRL[board]::INSTR or ASRL/dev/<device>::INSTR");
    }

    // Well-formed names of other kinds are recognised so that the caller learns they are not served here.
    static constexpr std::string_view kKinds[] = {"GPIB-VXI", "GPIB", "VXI", "PXI", "USB", "TCPIP", "VICP"};
    // TCPIP names of another class also end here, such as "TCPIP0::host::INSTR". The order of the
    // list does not matter: "GPIB-VXI0" cannot match "GPIB", since "-VXI0" is no board number.
    for (std::string_view kind : kKinds) {
        long otherBoard = 0;
        bool otherHasBoard = false;
        if (SplitInterface(parts[0], kind, otherBoard, otherHasBoard)) {
            error = "Resource " + VisaQuoteForMessage(text) + " is not supported by this VISA-COM (" +
                    std::string(kSupported) + ").";
            return VISA_E_NSUP_OPER;
        }
    }
    // Reached by unknown keywords and by bad board numbers, such as "ASRL1234::INSTR" with its
    // four digits.
    return Invalid(text, error, kSupported);
}
