// A COM client in a process of its own: it knows the driver only by its ProgID and its interface declarations, and
// finds the library through the registry (InprocServer32). Prints one "name=value" line per result; exits 1 at the
// first failure, naming the call and its HRESULT.
//
// With --until FILE it creates and releases objects again and again instead, from the first success until FILE
// exists: it prints "started" after the first object, then the counts and the first failure, if any.

#include "com/interfaces/DorvexInterfaces.h"

#include <comrt/com.h>
#include <comrt/typeinfo.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

bool Check(const char* what, HRESULT hr)
{
    if (SUCCEEDED(hr))
        return true;
    std::printf("failed=%s 0x%08X\n", what, static_cast<unsigned>(hr));
    return false;
}

std::string Take(BSTR text)
{
    std::string narrow = NarrowFromBstr(text);
    SysFreeString(text);
    return narrow;
}

int Run()
{
    CLSID clsid{};
    if (!Check("CLSIDFromProgID", CLSIDFromProgID(u"Dorvex.Dorvex", &clsid)))
        return 1;
    IIviDriverIdentity* identity = nullptr;
    if (!Check("CoCreateInstance", CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IIviDriverIdentity,
                                                    reinterpret_cast<void**>(&identity))))
        return 1;
    int status = 1;
    IDorvex* dorvex = nullptr;
    IIviDriverOperation* operation = nullptr;
    IProvideClassInfo* classInfo = nullptr;
    ITypeInfo* type = nullptr;
    BSTR vendor = nullptr, name = nullptr;
    BSTR resource = SysAllocString(u"TCPIP::127.0.0.1::5025::SOCKET");
    BSTR options = SysAllocString(u"Simulate=true");
    VARIANT_BOOL simulate = VARIANT_FALSE;
    if (Check("get_Vendor", identity->get_Vendor(&vendor)) &&
        Check("QueryInterface(IDorvex)", identity->QueryInterface(IID_IDorvex, reinterpret_cast<void**>(&dorvex))) &&
        Check("Initialize", dorvex->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options)) &&
        Check("QueryInterface(IIviDriverOperation)",
              dorvex->QueryInterface(IID_IIviDriverOperation, reinterpret_cast<void**>(&operation))) &&
        Check("get_Simulate", operation->get_Simulate(&simulate)) &&
        Check("QueryInterface(IProvideClassInfo)",
              dorvex->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&classInfo))) &&
        Check("GetClassInfo", classInfo->GetClassInfo(&type)) &&
        Check("GetDocumentation", type->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)) &&
        Check("Close", dorvex->Close())) {
        std::printf("vendor=%s\n", Take(vendor).c_str());
        vendor = nullptr;
        std::printf("simulate=%d\n", simulate);
        std::printf("class=%s\n", Take(name).c_str());
        name = nullptr;
        status = 0;
    }
    for (BSTR text : {vendor, name, resource, options})
        SysFreeString(text);
    for (IUnknown* p : std::initializer_list<IUnknown*>{type, classInfo, operation, dorvex, identity})
        if (p != nullptr)
            p->Release();
    return status;
}

HRESULT CreateOnce()
{
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(u"Dorvex.Dorvex", &clsid);
    IUnknown* object = nullptr;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object));
    if (object != nullptr)
        object->Release();
    return hr;
}

int CreateUntil(const char* stopFile)
{
    while (FAILED(CreateOnce()))
        if (::access(stopFile, F_OK) == 0)
            return 1;
    std::printf("started\n");
    std::fflush(stdout);
    long created = 1;
    long failed = 0;
    HRESULT first = S_OK;
    while (::access(stopFile, F_OK) != 0) {
        const HRESULT hr = CreateOnce();
        if (SUCCEEDED(hr)) {
            ++created;
        } else if (failed++ == 0) {
            first = hr;
        }
    }
    std::printf("created>0=%d failed=%ld first=0x%08X\n", created > 0 ? 1 : 0, failed, static_cast<unsigned>(first));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!Check("CoInitializeEx", CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return 1;
    const int status = argc == 3 && std::strcmp(argv[1], "--until") == 0 ? CreateUntil(argv[2]) : Run();
    CoUninitialize();
    return status;
}
