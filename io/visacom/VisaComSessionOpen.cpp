// Opening and closing the VISA-COM session.
#include "io/visacom/VisaComSession.h"

#include <comlib/comlib.h>
#include <comrt/inproc.h>
#include <visacom/server.h>

#include "contracts/IErrorReporter.h"

// The VISA-COM classes register themselves when their library is loaded; this reference
// keeps that library loaded with every program that opens a session.
__attribute__((used)) static HRESULT (*const kVisaComServerLink)() = &VisaComServerRegister;

namespace {

constexpr LONG kOpenTimeoutMs = 2000;

// A missing component is told through the thread's error information directly (no reporter involved).
void SetComponentError(const char* description, REFIID iid, REFCLSID clsid)
{
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(&create)) || !create) {
        return;
    }
    std::u16string text = WidenLatin1(description);
    create->SetGUID(iid);
    create->SetDescription(text.data());
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId != nullptr) {
        create->SetSource(progId);
        CoTaskMemFree(progId);
    }
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(create->QueryInterface(&info))) {
        SetErrorInfo(0, info);
    }
}

} // namespace

CVisaComSession::~CVisaComSession()
{
    ReleaseVisaCom();
}

bool CVisaComSession::HoldsVisaCom() const
{
    return m_visaSession || m_formattedIo || m_message || m_asyncMessage || m_register || m_sharedRegister ||
           m_eventManager;
}

HRESULT CVisaComSession::Initialize(const std::string& resourceDescriptor, IInstrErrorPoller* poller,
                                    IErrorReporter* reporter, IEnumFormatter* formatter)
{
    HRESULT hr = CIoSession::Initialize(resourceDescriptor, poller, reporter, formatter);
    if (FAILED(hr)) {
        return hr;
    }
    // A second open replaces the first: its resource is given back before the new one is opened.
    if (HoldsVisaCom()) {
        ReleaseVisaCom();
    }
    hr = OpenVisaCom(resourceDescriptor);
    if (SUCCEEDED(hr)) {
        hr = FinalizeOpen();
    }
    if (FAILED(hr)) {
        // Nothing half-open survives: the resource is free again and the session reads as not connected.
        // The failure's error information stays on the thread.
        CComPtr<IErrorInfo> failure;
        GetErrorInfo(0, &failure);
        ReleaseVisaCom();
        CIoSession::Close();
        if (failure) {
            SetErrorInfo(0, failure);
        }
    }
    return hr;
}

HRESULT CVisaComSession::OpenVisaCom(const std::string& resourceDescriptor)
{
    CComPtr<IResourceManager> manager;
    HRESULT hr = CoCreateInstance(CLSID_ResourceManager, nullptr, CLSCTX_ALL, IID_IResourceManager,
                                  reinterpret_cast<void**>(&manager));
    if (FAILED(hr)) {
        hr = CoCreateInstance(CLSID_ResourceManagerAlt, nullptr, CLSCTX_ALL, IID_IResourceManager,
                              reinterpret_cast<void**>(&manager));
    }
    if (FAILED(hr)) {
        SetComponentError("Could not create instance of VISA-COM Global Resource Manager Component. Make sure it "
                          "is installed properly.",
                          IID_IResourceManager, CLSID_ResourceManager);
        return hr;
    }

    CComBSTR descriptor(resourceDescriptor);
    CComBSTR noOptions(u"");
    hr = manager->Open(descriptor, NO_LOCK, kOpenTimeoutMs, noOptions, &m_visaSession);
    if (FAILED(hr)) {
        hr = Reporter()->ReportIoError("Failed to open VISA resource.");
    }
    if (SUCCEEDED(hr)) {
        hr = m_visaSession->QueryInterface(&m_message);
    }
    if (SUCCEEDED(hr)) {
        hr = m_visaSession->QueryInterface(&m_eventManager);
    }
    if (SUCCEEDED(hr)) {
        // Optional per resource: a message-based resource offers none of them.
        m_visaSession->QueryInterface(&m_messageMemory);
        m_visaSession->QueryInterface(&m_register);
        m_visaSession->QueryInterface(&m_asyncMessage);
        m_visaSession->QueryInterface(&m_sharedRegister);
        hr = CoCreateInstance(CLSID_FormattedIO488, nullptr, CLSCTX_ALL, IID_IFormattedIO488,
                              reinterpret_cast<void**>(&m_formattedIo));
        if (FAILED(hr)) {
            SetComponentError("Could not create instance of VISA-COM FormattedIO488 Component. Make sure this "
                              "component is properly installed.",
                              IID_IFormattedIO488, CLSID_FormattedIO488);
        } else {
            hr = m_formattedIo->putref_IO(m_message);
        }
    }
    return hr;
}

HRESULT CVisaComSession::ReleaseVisaCom()
{
    m_formattedIo.Release();
    m_message.Release();
    m_messageMemory.Release();
    m_register.Release();
    m_asyncMessage.Release();
    m_sharedRegister.Release();
    m_eventManager.Release();
    HRESULT hr = S_OK;
    if (m_visaSession) {
        hr = m_visaSession->Close();
        m_visaSession.Release();
    }
    return hr;
}

HRESULT CVisaComSession::Close()
{
    CIoSession::Close();
    return ReleaseVisaCom();
}
