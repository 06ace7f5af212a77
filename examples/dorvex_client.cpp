// dorvex_client: a small C++ client of the driver through its COM interfaces. It creates the driver by its ProgID,
// opens a meter, selects DC volts on the 10 V range, takes a reading, shows how a refused call reads, and closes.
//
//     c++ -std=c++20 dorvex_client.cpp $(pkg-config --cflags --libs dorvex) -o dorvex_client
//     ./dorvex_client TCPIP::192.0.2.7::5025::SOCKET          (a meter)
//     ./dorvex_client TCPIP::127.0.0.1::5025::SOCKET Simulate=true
//
// The driver must be registered first (<dir>/bin/comrt-regsvr register <dir>/lib/libdorvex.so). Exits 0 when every step
// worked, 1 when one failed (after printing its HRESULT and error description), 2 for wrong arguments.
#include <com/interfaces/DorvexInterfaces.h> // IDorvex, IIviDmm, IIviDriverIdentity, ... and their IIDs

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Releases an interface pointer when it goes out of scope.
template <class I>
struct Held {
    I* p = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (p != nullptr)
            p->Release();
    }
    void** Out() { return reinterpret_cast<void**>(&p); }
    I* operator->() const { return p; }
};

// A BSTR made from narrow text, freed with the object.
struct Text {
    BSTR b;
    explicit Text(const std::string& text) : b(SysAllocStringFromNarrow(text)) {}
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { SysFreeString(b); }
};

// The description the failed call left on the thread.
std::string ErrorText()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return "(no error information)";
    BSTR description = nullptr;
    info->GetDescription(&description);
    std::string text = NarrowFromBstr(description);
    SysFreeString(description);
    info->Release();
    return text;
}

// The folder that holds `path`.
std::string Parent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The command that registers the driver this program runs with, ready to paste: the registration tool installed
// with it and the library's absolute path, both found from where the COM runtime was loaded
// (<dir>/lib/dorvex/libcomrt.so).
std::string RegisterCommand()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&CLSIDFromProgID), &info) != 0 && info.dli_fname != nullptr) {
        char* resolved = realpath(info.dli_fname, nullptr);
        const std::string runtime = resolved != nullptr ? resolved : "";
        std::free(resolved);
        const std::string libdir = Parent(Parent(runtime));
        for (std::string prefix = Parent(libdir); !runtime.empty(); prefix = Parent(prefix)) {
            const std::string tool = prefix + "/bin/comrt-regsvr";
            if (access(tool.c_str(), X_OK) == 0)
                return tool + " register " + libdir + "/libdorvex.so";
            if (prefix == "/")
                break;
        }
    }
    return "<dir>/bin/comrt-regsvr register <dir>/lib/libdorvex.so   (<dir>: the install folder)";
}

// Prints a failed step with its HRESULT and description; true when the step worked.
bool Check(HRESULT hr, const char* step)
{
    if (SUCCEEDED(hr))
        return true;
    std::printf("%s: HRESULT 0x%08X: %s\n", step, static_cast<unsigned>(hr), ErrorText().c_str());
    return false;
}

int Run(const std::string& resource, const std::string& options)
{
    CLSID clsid{};
    Held<IDorvex> dorvex;
    HRESULT created = CLSIDFromProgID(u"Dorvex.Dorvex", &clsid);
    if (Check(created, "CLSIDFromProgID"))
        Check(created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDorvex, dorvex.Out()),
              "CoCreateInstance");
    if (FAILED(created)) {
        // Only a missing entry is cured by registering; a refused folder or library is not, and its text says why.
        if (created == CO_E_CLASSSTRING || created == REGDB_E_CLASSNOTREG)
            std::printf("Is the driver registered in this registry? %s\n", RegisterCommand().c_str());
        return 1;
    }
    if (!Check(dorvex->Initialize(Text(resource).b, VARIANT_TRUE, VARIANT_TRUE, Text(options).b), "Initialize"))
        return 1;

    bool ok = true;
    Held<IIviDriverIdentity> identity;
    BSTR model = nullptr;
    if (Check(dorvex->get_Identity(&identity.p), "get_Identity") &&
        Check(identity->get_InstrumentModel(&model), "InstrumentModel"))
        std::printf("model: %s\n", NarrowFromBstr(model).c_str());
    SysFreeString(model);

    Held<IIviDmm> dmm;
    Held<IIviDmmMeasurement> measurement;
    DOUBLE reading = 0.0;
    ok = Check(dorvex->QueryInterface(IID_IIviDmm, dmm.Out()), "QueryInterface(IIviDmm)") &&
         Check(dmm->Configure(IviDmmFunctionDCVolts, 10.0, 0.001), "Configure") &&
         Check(dmm->get_Measurement(&measurement.p), "get_Measurement") &&
         Check(measurement->Read(1000, &reading), "Read");
    // An over-range reading is a NaN, which IsOverRange tells from a number.
    VARIANT_BOOL overRange = VARIANT_FALSE;
    ok = ok && Check(measurement->IsOverRange(reading, &overRange), "IsOverRange");
    if (ok && overRange != VARIANT_FALSE)
        std::printf("reading: over range\n");
    else if (ok)
        std::printf("reading: %.6g V\n", reading);

    // 5000 V is beyond every DC range: the driver refuses it, and the error description says why.
    if (ok)
        Check(dorvex->put_RangeDCVolts(5000.0), "expected error");

    if (!Check(dorvex->Close(), "Close"))
        ok = false;
    return ok ? 0 : 1;
}

constexpr const char* kUsage =
    "usage: dorvex_client <VISA resource> [option string]\n"
    "  Creates the driver by its ProgID Dorvex.Dorvex, opens the meter at the resource, prints its model, takes a\n"
    "  DC volts reading on the 10 V range, shows the error of a refused range, and closes.\n"
    "  <VISA resource>  TCPIP::<host>::<port>::SOCKET, ASRL<n>::INSTR or ASRL/dev/<device>::INSTR\n"
    "  [option string]  the driver's options, e.g. Simulate=true or \"DriverSetup=Trace=true\"\n"
    "  The driver must be registered first: <dir>/bin/comrt-regsvr register <dir>/lib/libdorvex.so\n"
    "  Exit status: 0 every step worked, 1 a step failed (its HRESULT and error description printed), 2 wrong\n"
    "  arguments.\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2 || argc > 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return 1;
    const int status = Run(argv[1], argc > 2 ? argv[2] : "");
    CoUninitialize();
    return status;
}
