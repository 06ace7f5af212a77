#include "com/module/DorvexRegistrar.h"

#include "com/interfaces/DorvexLibrary.h"
#include "com/interfaces/DorvexTypeLib.h"
#include "com/module/DorvexRegistryScripts.h"

#include <comrt/inproc.h>
#include <comrt/typeinfo.h>

#include <utility>

namespace {

const RegistryClassesRoot& ClassesRoot(bool perUser)
{
    return perUser ? kUserClasses : kMachineClasses;
}

} // namespace

CDorvexRegistrar::CDorvexRegistrar(const CDorvexModule& module, std::string modulePath)
    : m_module(module), m_modulePath(std::move(modulePath))
{}

RegistryReplacements CDorvexRegistrar::AppIdReplacements() const
{
    RegistryReplacements replacements;
    m_module.AddCommonRGSReplacements(replacements);
    replacements["MODULE_FILE"] = m_modulePath.substr(m_modulePath.rfind('/') + 1);
    return replacements;
}

RegistryReplacements CDorvexRegistrar::CoclassReplacements() const
{
    RegistryReplacements replacements;
    m_module.AddCommonRGSReplacements(replacements);
    replacements["MODULE"] = m_modulePath;
    replacements["CLSID"] = RegistryGuidText(CLSID_Dorvex);
    replacements["LIBID"] = RegistryGuidText(m_module.LibId());
    return replacements;
}

HRESULT CDorvexRegistrar::RegisterServer(bool perUser)
{
    const HRESULT hr = ComRtCheckServerLibrary(m_modulePath);
    return FAILED(hr) ? hr : WriteRegistration(perUser);
}

HRESULT CDorvexRegistrar::WriteRegistration(bool perUser)
{
    const RegistryClassesRoot& root = ClassesRoot(perUser);
    HRESULT hr = ApplyRegistryScript(DorvexAppIdScript(), AppIdReplacements(), root);
    if (SUCCEEDED(hr))
        hr = ApplyRegistryScript(DorvexCoclassScript(), CoclassReplacements(), root);
    if (SUCCEEDED(hr))
        hr = RegisterTypeLibrary(perUser);
    return hr;
}

HRESULT CDorvexRegistrar::UnregisterServer(bool perUser)
{
    const RegistryClassesRoot& root = ClassesRoot(perUser);
    HRESULT hr = RemoveRegistryScript(DorvexCoclassScript(), CoclassReplacements(), root);
    if (SUCCEEDED(hr))
        hr = UnregisterTypeLibrary(perUser);
    if (SUCCEEDED(hr))
        hr = RemoveRegistryScript(DorvexAppIdScript(), AppIdReplacements(), root);
    return hr;
}

HRESULT CDorvexRegistrar::Install(BOOL install, LPCWSTR commandLine)
{
    const bool perUser = IsPerUserCommandLine(commandLine);
    if (!install)
        return UnregisterServer(perUser);
    // A library that may not be registered leaves the registry as it was.
    HRESULT hr = ComRtCheckServerLibrary(m_modulePath);
    if (FAILED(hr))
        return hr;
    hr = WriteRegistration(perUser);
    if (FAILED(hr))
        UnregisterServer(perUser);
    return hr;
}

HRESULT CDorvexRegistrar::RegisterTypeLibrary(bool perUser)
{
    ITypeLib* library = nullptr;
    HRESULT hr = ComRtCreateTypeLib(kDorvexTypeLib, &library);
    if (FAILED(hr))
        return hr;
    std::u16string path = WidenLatin1(m_modulePath);
    hr = perUser ? RegisterTypeLibForUser(library, path.data(), nullptr)
                 : RegisterTypeLib(library, path.c_str(), nullptr);
    library->Release();
    return hr;
}

HRESULT CDorvexRegistrar::UnregisterTypeLibrary(bool perUser)
{
    const GUID& libid = m_module.LibId();
    return perUser ? UnRegisterTypeLibForUser(libid, kDorvexLibMajorVersion, kDorvexLibMinorVersion, 0, SYS_WIN64)
                   : UnRegisterTypeLib(libid, kDorvexLibMajorVersion, kDorvexLibMinorVersion, 0, SYS_WIN64);
}

bool IsPerUserCommandLine(LPCWSTR commandLine) noexcept
{
    if (commandLine == nullptr)
        return false;
    constexpr char kUser[] = "user";
    // The terminating NULs are compared too, so "user " and "users" do not match.
    for (std::size_t i = 0; i < sizeof kUser; ++i) {
        char16_t c = commandLine[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(kUser[i]))
            return false;
    }
    return true;
}
