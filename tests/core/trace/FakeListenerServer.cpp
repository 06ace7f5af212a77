// An in-process server with one trace-listener class, loaded through its InprocServer32 registry entry.
// Each "OnTraceEvent" appends one line to the file named by DORVEX_FAKE_LISTENER_LOG:
// "<process id>|<identifier>|<kind>|<vt of each argument>|<xml with CR and LF shown as \r and \n>".
#include <comrt/bstr.h>
#include <comrt/dispatch.h>
#include <comrt/inproc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// DllGetClassObject serves this class alone, so the registry entry that leads here must use the
// same CLSID.
constexpr CLSID kFakeListener = MakeGuid("{6F0C2A31-3A4B-4C7E-9D21-0B7C1E5A9F10}");
// Listeners alive now, changed by their constructor and destructor and read by DllCanUnloadNow.
std::atomic<int> g_objects{0};

// Keeps each event on one line of the log: a text ending in CR LF comes out with the four
// characters \r\n in their place, so a reader can split the file at line ends.
std::string Visible(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

class FileListener final : public DispatchObject {
public:
    FileListener()
    {
        ++g_objects;
        // The event has dispatch id 1 and takes four VARIANTs: process id, identifier, kind and
        // xml, in that order.
        Table().Add(DispatchMember{"OnTraceEvent",
                                   1,
                                   DISPATCH_METHOD,
                                   {VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
                                   {},
                                   [](const VARIANT* args, VARIANT*) {
                                       // Looked up at each event and not once at load, so the path
                                       // in force at the time of the call is used. Without one the
                                       // event fails and nothing is written.
                                       const char* path = std::getenv("DORVEX_FAKE_LISTENER_LOG");
                                       if (path == nullptr)
                                           return E_FAIL;
                                       // The stream is a temporary that closes at the end of the
                                       // statement, so the line has been handed to the file before
                                       // the call returns. Append mode keeps earlier events.
                                       std::ofstream(path, std::ios::app)
                                           << args[0].ulVal << '|' << NarrowFromBstr(args[1].bstrVal) << '|'
                                           << args[2].lVal << '|' << args[0].vt << ',' << args[1].vt << ','
                                           << args[2].vt << ',' << args[3].vt << '|'
                                           << Visible(NarrowFromBstr(args[3].bstrVal)) << '\n';
                                       return S_OK;
                                   }});
    }
    virtual ~FileListener() { --g_objects; }
};

class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The constant counts keep callers from ever seeing zero; the factory lives as long as the
    // module and is not deleted.
    ULONG AddRef() override { return 2; } // a static object
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* object = new FileListener;
        HRESULT hr = object->QueryInterface(riid, ppv);
        // Gives up the creator's reference. After a successful query the caller's reference keeps
        // the listener alive; after a failed one this call destroys it.
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != kFakeListener)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The static factory answers for the class object, so asking for it allocates nothing and
    // leaves the object count alone.
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // While a listener exists its code is still needed, so S_FALSE keeps the module loaded.
    return g_objects == 0 ? S_OK : S_FALSE;
}
