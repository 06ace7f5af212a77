#pragma once

#include <string>

#include "contracts/IEnumFormatter.h"

// For sessions whose tests exchange no enumerated values: every enum lookup fails.
class NoEnumFormatter : public IEnumFormatter {
public:
    HRESULT FormatEnum(const std::string&, LONG, std::string&) override { return E_NOTIMPL; }
    HRESULT ParseEnum(const std::string&, const std::string&, LONG&) override { return E_NOTIMPL; }
    LONG GetEnumMaxLength(const std::string&) override { return 0; }
    virtual ~NoEnumFormatter() = default;
};
