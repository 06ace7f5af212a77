/*
 * Translates between enumeration values and texts by scanning one constant table keyed on the
 * enumeration's name. Formatting takes the first matching row and parsing the last, so row order
 * matters. Echo has no rows: parsing and the length query answer it before the scan, while
 * formatting refuses it. No state is kept, so calls may come in any order.
 */
#pragma once
// Enumeration texts for the fuzz targets: a few fixed tables in the driver's style, an
// enumeration whose texts are empty, and Echo, which takes any text.

#include "contracts/IEnumFormatter.h"

#include <algorithm>
#include <cstring>
#include <string>

class CFuzzEnumFormatter final : public IEnumFormatter {
public:
    static constexpr HRESULT kNoText = static_cast<HRESULT>(0x80047059);

    HRESULT FormatEnum(const std::string& name, LONG value, std::string& text) override
    {
        for (const Row& row : kRows)
            if (name == row.name && value == row.value) {
                // VARIANT_BOOL -1 gives "1", since that row precedes "NULL".
                text = row.text;
                return S_OK;
            }
        return kNoText;
    }
    HRESULT ParseEnum(const std::string& name, const std::string& text, LONG& value) override
    {
        if (name == "Echo") {
            // Echo's value is the text's length: "abc" gives 3.
            value = static_cast<LONG>(text.size());
            return S_OK;
        }
        // Later rows win, as in the driver's tables.
        bool found = false;
        for (const Row& row : kRows)
            if (name == row.name && text == row.text) {
                value = row.value;
                found = true;
            }
        return found ? S_OK : kNoText;
    }
    LONG GetEnumMaxLength(const std::string& name) override
    {
        if (name == "Echo")
            return 12;
        // DorvexRangeEnum gives 6, from "1000MA"; Empty and unknown names both give 0.
        LONG longest = 0;
        for (const Row& row : kRows)
            if (name == row.name)
                longest = std::max(longest, static_cast<LONG>(std::strlen(row.text)));
        return longest;
    }

private:
    struct Row {
        const char* name;
        LONG value;
        const char* text;
    };
    static constexpr Row kRows[] = {
        {"VARIANT_BOOL", -1, "1"},
        {"VARIANT_BOOL", 0, "0"},
        {"VARIANT_BOOL", -1, "NULL"},
        {"DorvexRangeEnum", 0, "100MV"},
        {"DorvexRangeEnum", 5, ";"},
        {"DorvexRangeEnum", 24, "10A"},
        {"DorvexRangeEnum", 41, "1000MA"},
        {"DorvexIviDmmFunctionEnum", 1, "VDC"},
        {"DorvexIviDmmFunctionEnum", 5, "2WOHMS"},
        {"DorvexReadingRateEnum", 0, "FAST"},
        {"DorvexReadingRateEnum", 1, "SLOW"},
        {"Empty", 7, ""},
    };
};
