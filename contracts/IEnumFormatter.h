#pragma once
// Side interface through which the format engines turn driver enumeration
// values into command text and reply text back into values. Implemented by
// the driver object; holding the pointer holds no reference.

#include <comrt/com.h>

#include <string>

class IEnumFormatter {
public:
    // Command text of value for the enumeration enumName, for the current
    // member and instrument model.
    virtual HRESULT FormatEnum(const std::string& enumName, LONG value, std::string& text) = 0;
    // Value of a reply text; value is left unchanged on failure.
    virtual HRESULT ParseEnum(const std::string& enumName, const std::string& text, LONG& value) = 0;
    // Longest command text of the enumeration, 0 when unknown. Reports nothing.
    virtual LONG GetEnumMaxLength(const std::string& enumName) = 0;

protected:
    ~IEnumFormatter() = default;
};
