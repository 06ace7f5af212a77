// The option string and DriverSetup of Initialize.

#include "core/driver/Driver.h"

#include <algorithm>

namespace {

// ASCII only, whatever the process locale.
std::string ToLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

std::string Lookup(const CDriver::CNameMap& map, const std::string& name)
{
    const auto it = map.find(ToLower(name));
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

HRESULT CDriver::ParseOptionString(const std::string& optionString)
{
    return E_NOTIMPL;
}

HRESULT CDriver::ParseDriverSetup(const std::string& driverSetup)
{
    return E_NOTIMPL;
}

HRESULT CDriver::ProcessDriverSetupOption(const std::string& name, const std::string& value)
{
    return E_NOTIMPL;
}

HRESULT CDriver::ProcessInitOption(const std::string& strNameIn, const std::string& strValueIn)
{
    return E_NOTIMPL;
}

HRESULT CDriver::ApplyModelInitialSetting()
{
    return S_OK;
}
