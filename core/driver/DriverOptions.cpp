// The option string and DriverSetup of Initialize.

#include "core/driver/Driver.h"

#include "core/config/NameValuePairs.h"
#include "core/config/OptionText.h"
#include "contracts/IErrorReporter.h"
#include "core/trace/TraceLog.h"

#include <optional>

namespace {

// Both maps hold their keys in lower case, so the name is lowered before the search and callers
// may use any case. An absent name and one stored with an empty value both give an empty string.
std::string Lookup(const CDriver::CNameMap& map, const std::string& name)
{
    const auto it = map.find(LowerOptionText(name));
    return it != map.end() ? it->second : std::string();
}

} // namespace

std::string CDriver::GetInitOption(const std::string& name)
{
    return Lookup(m_initOptions, name);
}

std::string CDriver::GetDriverSetupOption(const std::string& name)
{
    return Lookup(m_driverSetupOptions, name);
}

// Initialize calls this after the store's settings are loaded, so options given by the caller
// override them. The first pair that fails ends the parse, and whatever was applied before it
// stays applied.
HRESULT CDriver::ParseOptionString(const std::string& optionString)
{
    m_initOptions.clear();
    if (optionString.empty())
        return S_OK;
    // DriverSetup runs to the end of the string and is applied before the options.
    const OptionStringParts parts = SplitDriverSetup(optionString);
    if (parts.driverSetup) {
        const HRESULT hr = ParseDriverSetup(std::string(*parts.driverSetup));
        if (FAILED(hr))
            return hr;
    }
    CPairMap pairs;
    ParseNameValuePairs(parts.options, pairs);
    for (const auto& [name, value] : pairs.InOrder()) {
        const HRESULT hr = ProcessInitOption(name, value);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CDriver::ParseDriverSetup(const std::string& driverSetup)
{
    m_driverSetupOptions.clear();
    // The text is kept as it was given; the rewriting below works on a copy.
    m_driverSetup = driverSetup;
    // 'NumPhases:3' is a pair too.
    std::string text = driverSetup;
    // The colon is the last of the ten characters: found at 0, "NumPhases:3" has index 9
    // overwritten and becomes "NumPhases=3". The length stays the same, so the search can go on
    // behind the match. The match is case-sensitive.
    constexpr std::string_view kFrom = "NumPhases:";
    for (size_t at = text.find(kFrom); at != std::string::npos; at = text.find(kFrom, at + kFrom.size()))
        text[at + kFrom.size() - 1] = '=';
    CPairMap pairs;
    ParseNameValuePairs(text, pairs);
    for (const auto& [name, value] : pairs.InOrder()) {
        const HRESULT hr = ProcessDriverSetupOption(name, value);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CDriver::ProcessDriverSetupOption(const std::string& name, const std::string& value)
{
    const std::string key = LowerOptionText(TrimOptionText(name));
    CTraceLog& trace = *GetTraceLog();
    HRESULT hr = S_OK;
    // A Boolean key with any other value is reported; the pair is stored all the same.
    const auto withBoolean = [&](auto apply) {
        if (const std::optional<bool> on = ParseOptionBoolean(value))
            apply(*on);
        else
            hr = GetErrorReporter()->ReportUnknownOptionValue(value, "");
    };
    if (key == "model") {
        // While simulating, a model set here keeps the default model from being used; otherwise
        // the "*IDN?" reply replaces it later in Initialize.
        m_instrumentModel = value;
    } else if (key == "trace") {
        withBoolean([&](bool on) {
            // Switching tracing off finishes a file that is already open, so the writer is never
            // marked closed while its file is still open.
            if (!on && trace.IsEnabled())
                hr = trace.Close();
            // Runs even when the close above failed; that failure is still returned at the end.
            trace.SetEnabled(on);
        });
    } else if (key == "tracename") {
        trace.SetTraceName(value);
    } else if (key == "tracesizemax") {
        trace.SetSizeMax(ParseOptionInteger(value));
    } else if (key == "tracearray") {
        withBoolean([&](bool on) { trace.SetTraceArray(on); });
    } else if (key == "tracearraysizemax") {
        trace.SetArraySizeMax(ParseOptionInteger(value));
    } else if (key == "tracesaveinterval") {
        trace.SetSaveInterval(ParseOptionInteger(value));
    } else if (key == "tracetransform") {
        trace.SetStylesheet(value);
    }
    // Unknown keys are stored too, for GetDriverSetupOption. A repeated key keeps its last value.
    m_driverSetupOptions[key] = value;
    return hr;
}

// Stricter than the DriverSetup pairs: an empty value is an error here, and a flag with a value
// that is not Boolean is returned as an error before the pair is stored.
HRESULT CDriver::ProcessInitOption(const std::string& strNameIn, const std::string& strValueIn)
{
    if (strNameIn.empty())
        return ReportInvalidValueLong("ProcessInitOption", "strNameIn", 0);
    if (strValueIn.empty())
        return ReportInvalidValueLong("ProcessInitOption", "strValueIn", 0);
    const std::string name = LowerOptionText(TrimOptionText(strNameIn));
    const std::string value = TrimOptionText(strValueIn);

    // The name is already in lower case, so an entry of the table matches only if its option text
    // is too.
    for (const auto& option : kInherentFlags) {
        if (name != option.option)
            continue;
        const std::optional<bool> on = ParseOptionBoolean(value);
        if (!on)
            return GetErrorReporter()->ReportUnknownOptionValue(value, "");
        m_flags.*option.flag = *on;
        break;
    }
    // Unknown names are kept for GetInitOption and have no other effect.
    m_initOptions[name] = value;
    return S_OK;
}

// Without a "model" setting the current model stays as it is, and the result is still success.
HRESULT CDriver::ApplyModelInitialSetting()
{
    std::string model;
    if (GetInitialSettingString("model", model))
        m_instrumentModel = model;
    return S_OK;
}
