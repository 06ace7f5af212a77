// Settings that come from the IVI Configuration Store.

#include "core/driver/Driver.h"

#include "core/config/ConfigStoreAccess.h"
#include "core/config/ConfigStoreReaders.h"
#include "core/config/OptionText.h"
#include "contracts/IErrorReporter.h"

#include <iviconfig/interfaces.h>

// Takes over a session's settings in a fixed order: virtual names, resource descriptor, flags,
// DriverSetup. The first failure ends the work and nothing is rolled back, so members loaded
// before it keep their new values.
HRESULT CDriver::LoadDriverConfiguration(IIviDriverSession* pDriverSession)
{
    if (!pDriverSession)
        return ReportInvalidValueLong("LoadDriverConfiguration", "pDriverSession", 0);
    HRESULT hr = LoadVirtualNames(pDriverSession);
    if (FAILED(hr))
        return hr;
    try {
        // Cleared first, so a session without a hardware asset ends with an empty descriptor and
        // not with that of an earlier load.
        m_ioResourceDescriptor.clear();
        CComPtr<IIviHardwareAsset> asset;
        if (FAILED(hr = pDriverSession->get_HardwareAsset(&asset)))
            return hr;
        // The store may succeed and still give no asset; that is not an error.
        if (asset) {
            CComBSTR descriptor;
            if (FAILED(hr = asset->get_IOResourceDescriptor(&descriptor)))
                return hr;
            m_ioResourceDescriptor = NarrowFromBstr(descriptor);
        }
        // Each row of kInherentFlags pairs a session getter with the SInherentFlags member it
        // fills, both as member pointers, so the loop needs no code of its own for a single flag.
        for (const auto& flag : kInherentFlags) {
            VARIANT_BOOL value = VARIANT_FALSE;
            if (FAILED(hr = (pDriverSession->*flag.storeGet)(&value)))
                return hr;
            m_flags.*flag.flag = value != VARIANT_FALSE;
        }
        CComBSTR driverSetup;
        if (FAILED(hr = pDriverSession->get_DriverSetup(&driverSetup)))
            return hr;
        // Comes last, so whatever the DriverSetup text changes is not overwritten by the
        // descriptor or flags read above.
        return ParseDriverSetup(NarrowFromBstr(driverSetup));
    } catch (const std::bad_alloc&) {
        // Turns running out of memory inside the block into a result code; other exceptions pass
        // through.
        return E_OUTOFMEMORY;
    }
}

namespace {

// The settings structure of a session or module, or null when there is none
// or the store fails: the initial settings are optional.
template <class Owner>
CComPtr<IIviStructure> InitialSettingsOf(Owner* owner)
{
    CComPtr<IIviDataComponentCollection> components;
    if (FAILED(owner->get_DataComponents(&components))) {
        DiscardStoreError();
        return nullptr;
    }
    return FindConfigurableInitialSettings(components);
}

} // namespace

HRESULT CDriver::LoadDriverSessionInitialSettings(IIviDriverSession* spDriverSession)
{
    if (!spDriverSession)
        return ReportInvalidValueLong("LoadDriverConfiguration", "spDriverSession", 0);
    const CComPtr<IIviStructure> settings = InitialSettingsOf(spDriverSession);
    // Once a structure has been found, a failure to read or apply it is returned; only the search
    // for it is forgiving.
    return settings ? LoadInitialSettingsStructure(settings) : S_OK;
}

HRESULT CDriver::LoadConfigurableInitialSettings(IIviSoftwareModule* spSoftwareModule)
{
    if (!spSoftwareModule)
        return ReportInvalidValueLong("LoadConfigurableInitialSettings", "spSoftwareModule", 0);
    const CComPtr<IIviStructure> settings = InitialSettingsOf(spSoftwareModule);
    return settings ? LoadInitialSettingsStructure(settings) : S_OK;
}

HRESULT CDriver::LoadInitialSettingsStructure(IIviStructure* spConfigSettings)
{
    if (!spConfigSettings)
        return ReportInvalidValueLong("LoadConfigurableInitialSettings", "spConfigSettings", 0);
    const HRESULT hr = ReadInitialSettings(spConfigSettings, m_initialSettings);
    if (FAILED(hr))
        return hr;
    // Applied after the whole structure is in m_initialSettings, so the position of the model
    // entry within the structure does not matter.
    return ApplyModelInitialSetting();
}

HRESULT CDriver::LoadVirtualNames(IIviDriverSession* pDriverSession)
{
    if (!pDriverSession)
        return ReportInvalidValueLong("LoadVirtualNames", "pDriverSession", 0);
    CVirtualNameRefusal refusal;
    const HRESULT hr = ReadVirtualNames(pDriverSession, m_virtualToPhysical, m_physicalToVirtual, refusal);
    // A refused name is recognised by its reason text and is tested before hr is returned, so the
    // caller gets the report naming the entry and not the bare result of the reader.
    if (!refusal.reason.empty())
        return GetErrorReporter()->ReportInvalidValue("LoadVirtualNames", "VirtualRanges", refusal.name,
                                                      refusal.reason);
    return hr;
}

HRESULT CDriver::LoadQualifiedNames(IIviSoftwareModule* spSoftwareModule)
{
    if (!spSoftwareModule)
        return ReportInvalidValueLong("LoadQualifiedNames", "spSoftwareModule", 0);
    return ReadQualifiedNames(spSoftwareModule, m_qualifiedNames);
}

bool CDriver::GetInitialSetting(const std::string& name, VARIANT* value)
{
    // The map is keyed by lower-case names, so the name asked for must be lowered too or it would
    // not be found.
    const auto it = m_initialSettings.find(LowerOptionText(name));
    if (it == m_initialSettings.end() || !value)
        return false;
    // VariantCopy clears the target first, so the caller must pass an initialised VARIANT. The
    // copy has its own string, which the caller must release.
    return SUCCEEDED(VariantCopy(value, &it->second));
}

namespace {

// The setting converted in place to one type; the output is written only on success.
bool ConvertedSetting(CDriver& driver, const std::string& name, VARTYPE type, CComVariant& converted)
{
    if (!driver.GetInitialSetting(name, &converted))
        return false;
    // Source and target may be the same variant. A stored text "12" asked for as VT_I4 becomes 12,
    // while a text that is no number fails, and the typed getters then return false with their
    // output untouched.
    return SUCCEEDED(VariantChangeType(&converted, &converted, 0, type));
}

} // namespace

bool CDriver::GetInitialSettingBool(const std::string& name, bool& value)
{
    CComVariant setting;
    if (!ConvertedSetting(*this, name, VT_BOOL, setting))
        return false;
    value = setting.boolVal != VARIANT_FALSE;
    return true;
}

bool CDriver::GetInitialSettingDouble(const std::string& name, double& value)
{
    CComVariant setting;
    if (!ConvertedSetting(*this, name, VT_R8, setting))
        return false;
    value = setting.dblVal;
    return true;
}

bool CDriver::GetInitialSettingLong(const std::string& name, LONG& value)
{
    CComVariant setting;
    if (!ConvertedSetting(*this, name, VT_I4, setting))
        return false;
    value = setting.lVal;
    return true;
}

bool CDriver::GetInitialSettingString(const std::string& name, std::string& value)
{
    const auto it = m_initialSettings.find(LowerOptionText(name));
    // No conversion here, unlike the other typed getters: a setting stored as a number counts as
    // absent.
    if (it == m_initialSettings.end() || it->second.vt != VT_BSTR)
        return false;
    value = NarrowFromBstr(it->second.bstrVal);
    return true;
}

std::string CDriver::GetPhysicalName(const std::string& virtualName)
{
    const auto it = m_virtualToPhysical.find(LowerOptionText(virtualName));
    // A name without a mapping stands for itself, and the cut below applies to it as well.
    std::string physical = it != m_virtualToPhysical.end() ? it->second : virtualName;
    const size_t bang = physical.find("!!");
    // Drops everything up to and including the first "!!": in "Range!!C1" it is found at 5, so the
    // text from 7 on, "C1", is returned.
    return bang == std::string::npos ? physical : physical.substr(bang + 2);
}

std::string CDriver::GetVirtualName(const std::string& physicalName)
{
    const auto it = m_physicalToVirtual.find(LowerOptionText(physicalName));
    // An unmapped name comes back as given, in its own case and without any cut at "!!".
    return it != m_physicalToVirtual.end() ? it->second : physicalName;
}

std::string CDriver::ResolveQualifiedName(const std::string& first, const std::string& second)
{
    // The key is both names joined by "!!", for example "A!!B". It is not lowered, so case matters
    // here, unlike in the lookups above. Without an entry the second name is returned alone.
    const auto it = m_qualifiedNames.find(first + "!!" + second);
    return it != m_qualifiedNames.end() ? it->second : second;
}
