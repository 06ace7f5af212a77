#pragma once
// The reply to "*IDN?": manufacturer, model, serial number and firmware
// revision, separated by commas.

#include <string>
#include <string_view>

struct CIdentityFields {
    std::string manufacturer;
    std::string model;
    std::string serialNumber;
    std::string firmwareRevision;
};

// Splits at commas, left to right. Each field keeps its position: an empty
// field between two commas stays empty, so a missing serial number never moves
// the firmware revision into its place. Missing fields are empty, text after
// the fourth field is ignored, and every field is trimmed of white space
// (space, tab, CR, LF, VT, FF).
CIdentityFields SplitIdentityReply(std::string_view reply);
