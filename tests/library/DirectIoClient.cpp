// A client of the installed headers alone that talks to the meter past the driver: it creates the driver by its
// ProgID, opens RESOURCE, takes the formatted-I/O object IDorvexSystem::get_DirectIO hands out, writes "*IDN?"
// with WriteString, reads the reply with ReadString and prints it, and releases every object it took.
// Exits 1 at the first failure, naming the call, its HRESULT and the error description.

#include <com/interfaces/DorvexInterfaces.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

bool Check(const char* what, HRESULT hr)
{
    if (SUCCEEDED(hr))
        return true;
    std::string description;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        BSTR text = nullptr;
        if (SUCCEEDED(info->GetDescription(&text)))
            description = NarrowFromBstr(text);
        SysFreeString(text);
        info->Release();
    }
    std::printf("%s failed: 0x%08X: %s\n", what, static_cast<unsigned>(hr), description.c_str());
    return false;
}

int Run(const char* resourceName)
{
    CLSID clsid{};
    IDorvex* dorvex = nullptr;
    IDorvexSystem* system = nullptr;
    IFormattedIO488* io = nullptr;
    BSTR resource = SysAllocStringFromNarrow(resourceName);
    BSTR options = SysAllocString(u"");
    BSTR command = SysAllocString(u"*IDN?\n");
    BSTR reply = nullptr;
    bool done = Check("CLSIDFromProgID", CLSIDFromProgID(u"Dorvex.Dorvex", &clsid)) &&
                Check("CoCreateInstance", CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDorvex,
                                                           reinterpret_cast<void**>(&dorvex)));
    const bool initialized =
        done && Check("Initialize", dorvex->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options));
    done = initialized && Check("get_System", dorvex->get_System(&system)) &&
           Check("get_DirectIO", system->get_DirectIO(&io)) &&
           Check("WriteString", io->WriteString(command, VARIANT_TRUE)) && Check("ReadString", io->ReadString(&reply));
    if (done)
        std::printf("%s", NarrowFromBstr(reply).c_str());
    // Released before Close: the formatted-I/O object keeps the driver alive while it is held.
    for (IUnknown* p : std::initializer_list<IUnknown*>{io, system})
        if (p != nullptr)
            p->Release();
    const bool closed = !initialized || Check("Close", dorvex->Close());
    if (dorvex != nullptr)
        dorvex->Release();
    for (BSTR text : {resource, options, command, reply})
        SysFreeString(text);
    return done && closed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: direct_io_client RESOURCE\n");
        return 2;
    }
    if (!Check("CoInitializeEx", CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return 1;
    const int status = Run(argv[1]);
    CoUninitialize();
    return status;
}
