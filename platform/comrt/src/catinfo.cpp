// The standard component categories manager over the class registry.
#include <comrt/catinfo.h>
#include <comrt/com.h>
#include <comrt/inproc.h>
#include <comrt/registry.h>

#include "catinfo_enum.h"
#include "inproc_builtin.h"
#include "inproc_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifndef CAT_E_CATIDNOEXIST
#define CAT_E_CATIDNOEXIST COMRT_HR(0x80040160)
#endif
#ifndef CAT_E_NODESCRIPTION
#define CAT_E_NODESCRIPTION COMRT_HR(0x80040161)
#endif

namespace {

// As a category count this switches that side of the filter off. It differs from 0, which means an
// empty list.
constexpr ULONG kAny = static_cast<ULONG>(-1);
constexpr const char* kImplemented = "Implemented Categories";
constexpr const char* kRequired = "Required Categories";

// Names of the sub-keys of an HKCR key; empty when the key does not exist.
std::vector<std::string> SubKeys(const std::string& path)
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, because RegEnumKeyExA overwrites it with the length of the name it
        // returned.
        DWORD len = sizeof name;
        LONG s = RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (s == ERROR_MORE_DATA)
            continue; // longer than any GUID key
        if (s != ERROR_SUCCESS)
            break;
        names.emplace_back(name, len);
    }
    RegCloseKey(key);
    return names;
}

std::vector<GUID> GuidSubKeys(const std::string& path)
{
    std::vector<GUID> out;
    for (const std::string& name : SubKeys(path)) {
        GUID g;
        // The braced text form has 38 characters: 32 hex digits, 4 hyphens and 2 braces. Other
        // sub-keys are skipped without an error.
        if (name.size() == 38 && GuidFromString(name, g))
            out.push_back(g);
    }
    return out;
}

// With a count of 0 the range is empty, so the list may be null and the answer is false.
bool Contains(ULONG count, const CATID* list, REFGUID g)
{
    return std::find(list, list + count, g) != list + count;
}

// The two tests run in opposite directions: the class must implement at least one category of
// impl, but everything it requires must be in req. A class that implements A and requires B
// matches impl {A} with req {B} or kAny, and fails with a cReq of 0. A class with no required
// categories passes the second test whatever req holds.
bool Matches(REFCLSID clsid, ULONG cImpl, const CATID* impl, ULONG cReq, const CATID* req)
{
    std::string base = ComRtClsidKey(clsid) + "\\";
    if (cImpl != kAny) {
        auto have = GuidSubKeys(base + kImplemented);
        if (std::none_of(have.begin(), have.end(), [&](const GUID& g) { return Contains(cImpl, impl, g); }))
            return false;
    }
    if (cReq != kAny) {
        for (const GUID& g : GuidSubKeys(base + kRequired))
            if (!Contains(cReq, req, g))
                return false;
    }
    return true;
}

// Win32 codes are positive numbers and would pass as success if returned directly; error 5, for
// example, becomes 0x80070005.
HRESULT FromWin32(LONG s)
{
    return s == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(s);
}

// Membership is the mere existence of a sub-key named after the category, so nothing is written
// into it and adding a category twice is harmless. The first failure ends the loop and leaves the
// earlier categories registered.
HRESULT AddClassCategories(REFCLSID clsid, const char* kind, ULONG count, const CATID* catids)
{
    if (count && !catids)
        return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
        std::string path = ComRtClsidKey(clsid) + "\\" + kind + "\\" + GuidToString(catids[i]);
        HKEY key = nullptr;
        // Creates the missing parent keys on the path as well, so the class needs no earlier
        // registration.
        LONG s = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        if (s != ERROR_SUCCESS)
            return FromWin32(s);
        RegCloseKey(key);
    }
    return S_OK;
}

HRESULT RemoveClassCategories(REFCLSID clsid, const char* kind, ULONG count, const CATID* catids)
{
    if (count && !catids)
        return E_POINTER;
    std::string list = ComRtClsidKey(clsid) + "\\" + kind;
    for (ULONG i = 0; i < count; ++i) {
        LONG s = RegDeleteTreeA(HKEY_CLASSES_ROOT, (list + "\\" + GuidToString(catids[i])).c_str());
        // A category that is already absent counts as removed, so the call can be repeated.
        if (s != ERROR_SUCCESS && s != ERROR_FILE_NOT_FOUND)
            return FromWin32(s);
    }
    // SubKeys is also empty when the list key does not exist; the delete then fails, and its
    // result is ignored on purpose of returning S_OK either way.
    if (SubKeys(list).empty())
        RegDeleteKeyA(HKEY_CLASSES_ROOT, list.c_str()); // nothing left to list
    return S_OK;
}

// Lower-case hex without padding or prefix: 0x0409 gives "409". RegisterCategories writes
// descriptions under this name and GetCategoryDesc looks them up by it, so both must keep using
// the same form.
std::string LcidName(LCID lcid)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(lcid));
    return buf;
}

// Holds no data of its own: each method works directly on the registry, so changes made there by
// other means show up in the next call.
class CategoryManager final : public ComRtStaticObject<ICatInformation, ICatRegister> {
public:
    HRESULT EnumCategories(LCID, IEnumCATEGORYINFO** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }

    // On success the caller owns the returned text and frees it with CoTaskMemFree; on failure
    // *pszDesc stays null.
    HRESULT GetCategoryDesc(REFCATID rcatid, LCID lcid, LPOLESTR* pszDesc) override
    {
        if (!pszDesc)
            return E_POINTER;
        *pszDesc = nullptr;
        std::string path = "Component Categories\\" + GuidToString(rcatid);
        HKEY key = nullptr;
        // Opened only to prove that the category exists, so that an unknown category and one
        // without a description give different errors.
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return CAT_E_CATIDNOEXIST;
        RegCloseKey(key);
        std::string text;
        if (ComRtRegGetString(HKEY_CLASSES_ROOT, path, LcidName(lcid), text) != ERROR_SUCCESS) {
            // Any language rather than none, as Windows does when the asked one is missing.
            HKEY k = nullptr;
            bool found = false;
            if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
                char name[64];
                DWORD len = sizeof name;
                // Index 0 takes whichever value the registry lists first. The name is then read
                // back through the same helper as the direct lookup.
                found = RegEnumValueA(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                        ComRtRegGetString(HKEY_CLASSES_ROOT, path, name, text) == ERROR_SUCCESS;
                RegCloseKey(k);
            }
            if (!found)
                return CAT_E_NODESCRIPTION;
        }
        std::u16string wide = WidenLatin1(text);
        // Room for the terminator is included: "abc" takes (3 + 1) * 2 = 8 bytes.
        auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
        if (!out)
            return E_OUTOFMEMORY;
        std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
        *pszDesc = out;
        return S_OK;
    }

    HRESULT EnumClassesOfCategories(ULONG cImplemented, const CATID rgcatidImpl[], ULONG cRequired,
                                    const CATID rgcatidReq[], IEnumGUID** ppenumClsid) override
    {
        if (!ppenumClsid)
            return E_POINTER;
        *ppenumClsid = nullptr;
        // An implemented count of 0 could match no class and is refused. A required count of 0 is
        // valid, even with a null list, and selects classes that require nothing.
        if (cImplemented == 0 || (cImplemented != kAny && !rgcatidImpl) ||
            (cRequired != kAny && cRequired != 0 && !rgcatidReq))
            return E_INVALIDARG;
        std::vector<GUID> classes;
        // Walks every registered class and opens its category keys in turn, so the cost grows with
        // the number of classes under CLSID.
        for (const GUID& clsid : GuidSubKeys("CLSID"))
            if (Matches(clsid, cImplemented, rgcatidImpl, cRequired, rgcatidReq))
                classes.push_back(clsid);
        // No match is not an error: the caller gets an enumerator whose first Next returns
        // S_FALSE.
        return ComRtCreateGuidEnumerator(std::move(classes), ppenumClsid);
    }

    HRESULT IsClassOfCategories(REFCLSID rclsid, ULONG cImplemented, const CATID rgcatidImpl[], ULONG cRequired,
                                const CATID rgcatidReq[]) override
    {
        if (cImplemented == 0 || (cImplemented != kAny && !rgcatidImpl) ||
            (cRequired != kAny && cRequired != 0 && !rgcatidReq))
            return E_INVALIDARG;
        // S_FALSE is a success code too, so callers must compare with S_OK; SUCCEEDED would accept
        // a class that does not match.
        return Matches(rclsid, cImplemented, rgcatidImpl, cRequired, rgcatidReq) ? S_OK : S_FALSE;
    }

    HRESULT EnumImplCategoriesOfClass(REFCLSID rclsid, IEnumGUID** ppenumCatid) override
    {
        // An unknown class has no sub-keys and gives an empty enumerator. A null ppenumCatid is
        // rejected inside ComRtCreateGuidEnumerator.
        return ComRtCreateGuidEnumerator(GuidSubKeys(ComRtClsidKey(rclsid) + "\\" + kImplemented), ppenumCatid);
    }

    HRESULT EnumReqCategoriesOfClass(REFCLSID rclsid, IEnumGUID** ppenumCatid) override
    {
        return ComRtCreateGuidEnumerator(GuidSubKeys(ComRtClsidKey(rclsid) + "\\" + kRequired), ppenumCatid);
    }

    HRESULT RegisterCategories(ULONG cCategories, CATEGORYINFO rgCategoryInfo[]) override
    {
        if (cCategories && !rgCategoryInfo)
            return E_POINTER;
        for (ULONG i = 0; i < cCategories; ++i) {
            const CATEGORYINFO& info = rgCategoryInfo[i];
            // The view ends at the first NUL, or after 128 units if there is none, so a completely
            // filled description is never read past its end.
            std::u16string_view desc(info.szDescription,
                                     std::find(info.szDescription, info.szDescription + 128, u'\0') -
                                         info.szDescription);
            // The language is the value name under the category key, so registering the same
            // category with another lcid adds a description beside the first.
            LONG s = ComRtRegSetString(HKEY_CLASSES_ROOT, "Component Categories\\" + GuidToString(info.catid),
                                       LcidName(info.lcid), NarrowLatin1(desc));
            if (s != ERROR_SUCCESS)
                return FromWin32(s);
        }
        return S_OK;
    }

    HRESULT UnRegisterCategories(ULONG cCategories, CATID rgcatid[]) override
    {
        if (cCategories && !rgcatid)
            return E_POINTER;
        for (ULONG i = 0; i < cCategories; ++i) {
            // Deletes the category with its descriptions in all languages. Entries under the
            // classes that name this category stay.
            LONG s = RegDeleteTreeA(HKEY_CLASSES_ROOT, ("Component Categories\\" + GuidToString(rgcatid[i])).c_str());
            if (s != ERROR_SUCCESS && s != ERROR_FILE_NOT_FOUND)
                return FromWin32(s);
        }
        return S_OK;
    }

    HRESULT RegisterClassImplCategories(REFCLSID rclsid, ULONG c, CATID rg[]) override
    {
        return AddClassCategories(rclsid, kImplemented, c, rg);
    }
    HRESULT UnRegisterClassImplCategories(REFCLSID rclsid, ULONG c, CATID rg[]) override
    {
        return RemoveClassCategories(rclsid, kImplemented, c, rg);
    }
    HRESULT RegisterClassReqCategories(REFCLSID rclsid, ULONG c, CATID rg[]) override
    {
        return AddClassCategories(rclsid, kRequired, c, rg);
    }
    HRESULT UnRegisterClassReqCategories(REFCLSID rclsid, ULONG c, CATID rg[]) override
    {
        return RemoveClassCategories(rclsid, kRequired, c, rg);
    }
};

} // namespace

IUnknown* ComRtCategoryManager()
{
    // Created on the first call, with thread-safe initialisation by the language, and never
    // deleted, so the pointer stays valid until the process ends.
    static auto* manager = new CategoryManager;
    // The object has an IUnknown base through each of its two interfaces, so a direct conversion
    // would be ambiguous; going through ICatInformation picks one and gives the same pointer each
    // time.
    return static_cast<ICatInformation*>(manager);
}

HRESULT ComRtRegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* catids)
{
    return AddClassCategories(clsid, kImplemented, count, catids);
}

HRESULT ComRtUnRegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* catids)
{
    return RemoveClassCategories(clsid, kImplemented, count, catids);
}
