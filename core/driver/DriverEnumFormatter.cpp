// The driver's IEnumFormatter: enumeration fields of commands and replies through the driver class's
// command converters, for the member in progress and the current model.

#include "core/cache/IEnumCommandConverter.h"
#include "core/driver/Driver.h"
#include "contracts/IErrorReporter.h"

#include <string>

namespace {

IEnumCommandConverter* ConverterFor(CDriver& driver, const std::string& enumName)
{
    return driver.GetEnumCommandConverter(enumName, std::string(driver.GetCallContext()->qualifiedName));
}

// Built by concatenation: the names and reply texts are data, never a format.
HRESULT ReportUnknownEnum(CDriver& driver, const std::string& enumName)
{
    return driver.GetErrorReporter()->ReportUnrecoverableFailure("Unrecognized enum name '" + enumName + "'.");
}

} // namespace

HRESULT CDriver::FormatEnum(const std::string& enumName, LONG value, std::string& text)
{
    const IEnumCommandConverter* converter = ConverterFor(*this, enumName);
    if (converter == nullptr)
        return ReportUnknownEnum(*this, enumName);
    if (converter->ValueToCommand(GetInstrumentModel(), value, text))
        return S_OK;
    return GetErrorReporter()->ReportInvalidLongValueInCurrentMethod("nVal", value, "%d", "");
}

HRESULT CDriver::ParseEnum(const std::string& enumName, const std::string& text, LONG& value)
{
    const IEnumCommandConverter* converter = ConverterFor(*this, enumName);
    if (converter == nullptr)
        return ReportUnknownEnum(*this, enumName);
    if (converter->CommandToValue(GetInstrumentModel(), text, value))
        return S_OK;
    return GetErrorReporter()->ReportUnexpectedResponse("Unexpected value '" + text + "' for enum '" + enumName + "'.");
}

LONG CDriver::GetEnumMaxLength(const std::string& enumName)
{
    const IEnumCommandConverter* converter = ConverterFor(*this, enumName);
    if (converter == nullptr)
        return 0;
    const LONG length = converter->GetMaxCommandLength();
    return length < 0 ? 0 : length;
}
