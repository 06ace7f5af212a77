#include "com/module/RegistryScript.h"

#include <cctype>

namespace {

HRESULT FromStatus(LONG status)
{
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

HRESULT FullKey(const RegistryScriptRow& row, const RegistryReplacements& replacements, const RegistryClassesRoot& root,
                std::string& out)
{
    std::string key;
    HRESULT hr = ExpandRegistryText(row.key, replacements, key);
    if (FAILED(hr))
        return hr;
    out = std::string(root.path) + "\\" + key;
    return S_OK;
}

HRESULT SetString(HKEY key, const char* name, const char* text, const RegistryReplacements& replacements)
{
    std::string value;
    HRESULT hr = ExpandRegistryText(text, replacements, value);
    if (FAILED(hr))
        return hr;
    return FromStatus(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>(value.size() + 1)));
}

HRESULT WriteRow(const RegistryScriptRow& row, const RegistryReplacements& replacements,
                 const RegistryClassesRoot& root)
{
    std::string path;
    HRESULT hr = FullKey(row, replacements, root, path);
    if (FAILED(hr))
        return hr;
    if (row.removal == KeyRemoval::ForceRemove) {
        // What an older registration left below the key must not survive this one.
        LONG status = RegDeleteTreeA(root.hive, path.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return FromStatus(status);
    }
    HKEY key = nullptr;
    hr = FromStatus(RegCreateKeyExA(root.hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr));
    if (FAILED(hr))
        return hr;
    if (row.defaultValue != nullptr)
        hr = SetString(key, nullptr, row.defaultValue, replacements);
    if (SUCCEEDED(hr) && row.valueName != nullptr)
        hr = SetString(key, row.valueName, row.value, replacements);
    RegCloseKey(key);
    return hr;
}

HRESULT RemoveRow(const RegistryScriptRow& row, const RegistryReplacements& replacements,
                  const RegistryClassesRoot& root)
{
    if (row.removal == KeyRemoval::NoRemove)
        return S_OK;
    std::string path;
    HRESULT hr = FullKey(row, replacements, root, path);
    if (FAILED(hr))
        return hr;
    LONG status = row.removal == KeyRemoval::ForceRemove ? RegDeleteTreeA(root.hive, path.c_str())
                                                         : RegDeleteKeyA(root.hive, path.c_str());
    // Gone already, or still holding a sub-key that is not the script's: nothing for this row to do.
    if (status == ERROR_FILE_NOT_FOUND || (row.removal == KeyRemoval::Remove && status == ERROR_ACCESS_DENIED))
        return S_OK;
    return FromStatus(status);
}

} // namespace

std::string RegistryGuidText(const GUID& guid)
{
    std::string text = GuidToString(guid);
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

HRESULT ExpandRegistryText(const char* text, const RegistryReplacements& replacements, std::string& out)
{
    out.clear();
    const std::string source = text != nullptr ? text : "";
    std::size_t pos = 0;
    while (pos < source.size()) {
        const std::size_t open = source.find('%', pos);
        if (open == std::string::npos) {
            out.append(source, pos, std::string::npos);
            break;
        }
        const std::size_t close = source.find('%', open + 1);
        if (close == std::string::npos)
            return E_INVALIDARG;
        const auto found = replacements.find(source.substr(open + 1, close - open - 1));
        if (found == replacements.end())
            return E_INVALIDARG;
        out.append(source, pos, open - pos);
        out.append(found->second);
        pos = close + 1;
    }
    return S_OK;
}

HRESULT ApplyRegistryScript(std::span<const RegistryScriptRow> rows, const RegistryReplacements& replacements,
                            const RegistryClassesRoot& root)
{
    for (const RegistryScriptRow& row : rows) {
        HRESULT hr = WriteRow(row, replacements, root);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT RemoveRegistryScript(std::span<const RegistryScriptRow> rows, const RegistryReplacements& replacements,
                             const RegistryClassesRoot& root)
{
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        HRESULT hr = RemoveRow(*row, replacements, root);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}
