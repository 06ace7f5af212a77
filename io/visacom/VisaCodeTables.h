#pragma once

#include <optional>
#include <span>

#include <comrt/com.h>

// The fixed translations between the session's small codes and VISA's values. A code outside a table is refused
// with the table's own text (reported as an I/O error by the session, and nothing is sent).
struct VisaCodeEntry {
    LONG code;
    LONG visa;
};

struct VisaCodeTable {
    std::span<const VisaCodeEntry> entries;
    const char* refusal;

    std::optional<LONG> ToVisa(LONG code) const;
    std::optional<LONG> ToCode(LONG visa) const;
};

extern const VisaCodeTable kVisaIoProtocols;
extern const VisaCodeTable kVisaTriggerProtocols;
extern const VisaCodeTable kVisaInterfaceTypes; // VISA types 1..7; anything else is kVisaInterfaceOther
extern const VisaCodeTable kVisaAddressSpaces;
extern const VisaCodeTable kVisaDataWidths;
extern const VisaCodeTable kVisaEventTypes;
extern const VisaCodeTable kVisaEventMechanisms;
