/*
 * Supplies the hooks of the driver core with call counters and preset results. FinalConstruct
 * prepares the identity and the reporter before the core's own construction, and FinalRelease
 * undoes this in reverse. MarkInitialized and MarkClosed switch the driver's state directly,
 * without a call to Initialize.
 */
#include "fakes/driver/FakeDriver.h"

#include "com/identity/DorvexIdentity.h"

namespace {

// The terminating null comes first, so the list is empty.
const CChildCollectionDescriptor* const kNoDescriptors[] = {nullptr};

} // namespace

CFakeDriver::CFakeDriver() : m_descriptors(kNoDescriptors)
{}

CFakeDriver::~CFakeDriver() = default;

HRESULT CFakeDriver::FinalConstruct()
{
    FillDorvexIdentity(Identity());

    // Created before the core's construction, so GetErrorReporter already has an object to return
    // during it.
    m_reporter = new CDorvexErrorReporter(CLSID_Dorvex, this);
    return CDriver::FinalConstruct();
}

void CFakeDriver::FinalRelease()
{
    // The core is released while the reporter still exists.
    CDriver::FinalRelease();
    delete m_reporter;
    m_reporter = nullptr;
}

HRESULT CFakeDriver::InitializeState()
{
    ++initializeStateCalls;
    return m_initializeStateResult;
}

HRESULT CFakeDriver::CloseState()
{
    ++closeStateCalls;
    return S_OK;
}

HRESULT CFakeDriver::ResetState()
{
    ++resetStateCalls;
    return S_OK;
}

HRESULT CFakeDriver::OnFinalConstruct()
{
    ++onFinalConstructCalls;
    return m_onFinalConstructResult;
}

void CFakeDriver::OnFinalRelease()
{
    ++onFinalReleaseCalls;
}

const std::string& CFakeDriver::GetDriverClassName()
{
    static const std::string name = "Dorvex";
    return name;
}

HRESULT CFakeDriver::MarkInitialized(const InitialFlags& flags, const std::string& model)
{
    m_flags = m_initialFlags = flags;
    m_instrumentModel = model;
    m_initialized = true;
    // The flags, model and initialized state are in place before this runs; if it fails, its
    // result is returned and m_initialized stays true.
    return PostInitialize();
}

void CFakeDriver::MarkClosed()
{
    ClearCache();
    m_initialized = false;
    CloseChildren();
    CloseState();
    ReleaseChildCollections();
}

HRESULT CFakeDriver::GetExtraPhysicalNames(const std::string& collectionName, std::vector<std::string>& names)
{
    const auto it = extraPhysicalNames.find(collectionName);
    // Names are added behind those already in the vector. An unknown collection adds none, and the
    // preset result is returned either way.
    if (it != extraPhysicalNames.end())
        names.insert(names.end(), it->second.begin(), it->second.end());
    return extraPhysicalNamesResult;
}

void CFakeDriver::SetIdentityReply(const std::string& manufacturer, const std::string& model, const std::string& serial,
                                   const std::string& firmware)
{
    m_instrumentManufacturer = manufacturer;
    m_instrumentModel = model;
    m_serialNumber = serial;
    m_instrumentFirmwareRevision = firmware;
}
