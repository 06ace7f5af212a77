// dorvex_demo: a COM client of the Dorvex driver, as a user's program would be. It registers libdorvex.so through
// the library's own DllRegisterServer, creates "Dorvex.Dorvex" by its ProgID (the runtime loads the library named by
// InprocServer32), then initialises it, identifies the meter, configures it, takes readings and shows how an
// instrument error reaches the caller. Only the installed headers and the COM runtime are used; nothing of the driver
// is linked in.
//
//   dorvex_demo                        against the built-in simulator on a loopback port
//   dorvex_demo --resource <VISA>      against a real meter, e.g. TCPIP::192.0.2.7::5025::SOCKET
//   dorvex_demo --simulate             the driver's simulation mode, no I/O at all

#include "com/identity/DorvexIds.h"
#include "com/interfaces/DorvexInterfaces.h"
#include "sim/Simulator.h"

#include <comlib/combstr.h>
#include <comlib/comptr.h>
#include <comrt/com.h>
#include <comrt/inproc.h>
#include <comrt/registry.h>
#include <ivi/dmm.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The library as the build wrote it (a compile definition of this program).
constexpr const char* kLibraryPath = DORVEX_LIBRARY_PATH;
constexpr char16_t kProgId[] = u"Dorvex.Dorvex";

constexpr int kReadings = 3;
constexpr LONG kReadTimeoutMs = 2000;
constexpr DOUBLE kRangeVolts = 10.0;
// DC volts on a current range ("VDC 10MA"): the driver sends it as it stands, the meter refuses it, and the status
// poll that follows the command reports the error.
constexpr DorvexRangeEnum kRefusedRange = DorvexRange10mADC;

struct DemoOptions {
    std::string resource; // empty: the built-in simulator
    bool simulate = false;
};

void PrintUsage(std::FILE* to)
{
    std::fprintf(to, "usage: dorvex_demo [--resource <VISA resource>] [--simulate] [--help]\n"
                     "  (no option)        run against the built-in 7452 simulator on a loopback port\n"
                     "  --resource <name>  talk to a meter, e.g. TCPIP::192.0.2.7::5025::SOCKET\n"
                     "  --simulate         the driver's simulation mode: no instrument I/O\n");
}

// Nothing when the arguments are wrong (the caller prints the usage).
std::optional<DemoOptions> ParseArguments(int argc, char** argv)
{
    DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            PrintUsage(stdout);
            std::exit(0);
        } else if (argument == "--simulate") {
            options.simulate = true;
        } else if (argument == "--resource" && i + 1 < argc && argv[i + 1][0] != '\0') {
            options.resource = argv[++i];
        } else {
            std::fprintf(stderr, "dorvex_demo: unexpected argument '%s'\n", argv[i]);
            return std::nullopt;
        }
    }
    return options;
}

// The registry folder: COMRT_REGISTRY_DIR when set, else one beside the program, so that a demo run never writes to
// the user's own registry.
std::string ChooseRegistryFolder()
{
    const char* dir = std::getenv("COMRT_REGISTRY_DIR");
    if (dir != nullptr && *dir != '\0')
        return dir;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string folder = error ? std::string("registry") : (program.parent_path() / "registry").string();
    setenv("COMRT_REGISTRY_DIR", folder.c_str(), 1);
    return folder;
}

// The thread's COM error information: what it says and who raised it.
std::string TakeErrorDescription()
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return "(no error information)";
    CComBSTR source;
    CComBSTR description;
    info->GetSource(&source);
    info->GetDescription(&description);
    std::string text = NarrowFromBstr(description);
    // An extra text follows the message on a line of its own.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, "\n    ");
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    if (source.Length() != 0)
        text += "\n    (source " + NarrowFromBstr(source) + ")";
    return text;
}

void PrintError(std::FILE* to, HRESULT hr)
{
    std::fprintf(to, "  HRESULT 0x%08X:\n    %s\n", static_cast<unsigned>(hr), TakeErrorDescription().c_str());
}

// Prints a failed step with its HRESULT and error information; true when it failed.
bool Failed(HRESULT hr, const char* step)
{
    if (SUCCEEDED(hr))
        return false;
    std::fprintf(stderr, "dorvex_demo: %s failed\n", step);
    PrintError(stderr, hr);
    return true;
}

// What regsvr does: load the library and let it write its own entries (AppID, ProgIDs, InprocServer32, type library).
bool RegisterLibrary(const std::string& registry)
{
    void* library = ::dlopen(kLibraryPath, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = ::dlerror();
        std::fprintf(stderr, "dorvex_demo: cannot load %s: %s\n", kLibraryPath, reason != nullptr ? reason : "");
        return false;
    }
    bool registered = false;
    if (auto entry = reinterpret_cast<LPFNREGISTERSERVER>(::dlsym(library, "DllRegisterServer")); entry == nullptr)
        std::fprintf(stderr, "dorvex_demo: %s has no DllRegisterServer\n", kLibraryPath);
    else
        registered =
            !Failed(entry(), ("DllRegisterServer of " + std::string(kLibraryPath) + " in " + registry).c_str());
    // From here on the library is reached through the registry alone.
    ::dlclose(library);
    // The file the class entry names, as the runtime will load it: the SONAME link, not the release file loaded here.
    std::string recorded;
    if (registered && ComRtRegGetString(HKEY_CLASSES_ROOT, ComRtClsidKey(CLSID_Dorvex) + "\\InprocServer32", "",
                                        recorded) != ERROR_SUCCESS)
        recorded = kLibraryPath;
    if (registered)
        std::printf("Registered:   %s in %s\n", recorded.c_str(), registry.c_str());
    return registered;
}

// The driver's and the instrument's identity. In simulation the instrument is never asked.
bool PrintIdentity(IDorvex& dorvex, bool simulate)
{
    CComPtr<IIviDriverIdentity> identity;
    CComPtr<IDorvexSystem> system;
    CComBSTR manufacturer, model, serial, firmware;
    if (Failed(dorvex.get_Identity(&identity), "get_Identity") || Failed(dorvex.get_System(&system), "get_System") ||
        Failed(identity->get_InstrumentManufacturer(&manufacturer), "InstrumentManufacturer") ||
        Failed(identity->get_InstrumentModel(&model), "InstrumentModel") ||
        Failed(system->get_SerialNumber(&serial), "SerialNumber") ||
        Failed(identity->get_InstrumentFirmwareRevision(&firmware), "InstrumentFirmwareRevision"))
        return false;
    const auto show = [simulate](const CComBSTR& text) {
        return text.Length() == 0 && simulate ? std::string("(not queried in simulation)") : NarrowFromBstr(text);
    };
    std::printf("Manufacturer: %s\n", show(manufacturer).c_str());
    std::printf("Model:        %s\n", show(model).c_str());
    std::printf("Serial:       %s\n", show(serial).c_str());
    std::printf("Firmware:     %s\n", show(firmware).c_str());
    return true;
}

// DC volts on the 10 V range through the IviDmm class interface, then readings.
bool ConfigureAndRead(IDorvex& dorvex)
{
    CComPtr<IIviDmm> dmm;
    CComPtr<IIviDmmMeasurement> measurement;
    // The meter has no resolution setting; the class interface takes one all the same.
    if (Failed(dorvex.QueryInterface(IID_IIviDmm, reinterpret_cast<void**>(&dmm)), "QueryInterface(IIviDmm)") ||
        Failed(dmm->Configure(IviDmmFunctionDCVolts, kRangeVolts, 0.0), "Configure") ||
        Failed(dmm->get_Measurement(&measurement), "get_Measurement"))
        return false;
    std::printf("Configure:    DC volts, %g V range\n", kRangeVolts);
    for (int i = 1; i <= kReadings; ++i) {
        DOUBLE volts = 0;
        if (Failed(measurement->Read(kReadTimeoutMs, &volts), "Read"))
            return false;
        std::printf("Reading %d:    %.6f V\n", i, volts);
    }
    return true;
}

// A command the meter refuses: the call fails with the status poll's error.
bool ShowInstrumentError(IDorvex& dorvex)
{
    std::printf("Sending \"VDC 10MA\" (ConfigurePrimary: DC volts on a current range), which the meter refuses:\n");
    const HRESULT hr = dorvex.ConfigurePrimary(DorvexIviDmmFunctionDCVolts, kRefusedRange);
    if (SUCCEEDED(hr)) {
        std::fprintf(stderr, "dorvex_demo: the meter accepted \"VDC 10MA\"; no error to show\n");
        return false;
    }
    PrintError(stdout, hr);
    return true;
}

// Initialised driver: reset, identity, configuration, readings, one instrument error and the error query.
bool Exercise(IDorvex& dorvex, bool simulate)
{
    CComPtr<IIviDriverUtility> utility;
    if (Failed(dorvex.get_Utility(&utility), "get_Utility") || Failed(utility->Reset(), "Reset"))
        return false;
    std::printf("Reset:        done\n");

    if (!PrintIdentity(dorvex, simulate) || !ConfigureAndRead(dorvex))
        return false;
    if (simulate)
        std::printf("Simulation:   no instrument I/O, so the meter refuses nothing\n");
    else if (!ShowInstrumentError(dorvex))
        return false;

    LONG code = 0;
    CComBSTR message;
    if (Failed(utility->ErrorQuery(&code, &message), "ErrorQuery"))
        return false;
    std::printf("ErrorQuery:   %d, \"%s\"\n", static_cast<int>(code), NarrowFromBstr(message).c_str());
    return true;
}

// The driver by its ProgID: the class identifier from the registry, the object from the library it names.
bool CreateDriver(CComPtr<IDorvex>& dorvex)
{
    CLSID clsid{};
    if (Failed(CLSIDFromProgID(kProgId, &clsid), "CLSIDFromProgID(\"Dorvex.Dorvex\")") ||
        Failed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDorvex, reinterpret_cast<void**>(&dorvex)),
               "CoCreateInstance"))
        return false;
    std::printf("Created:      Dorvex.Dorvex %s through InprocServer32\n", ComRtClsidKey(clsid).substr(6).c_str());

    CComPtr<IIviDriverIdentity> identity;
    CComBSTR identifier, revision, vendor, models;
    if (Failed(dorvex->get_Identity(&identity), "get_Identity") ||
        Failed(identity->get_Identifier(&identifier), "Identifier") ||
        Failed(identity->get_Revision(&revision), "Revision") || Failed(identity->get_Vendor(&vendor), "Vendor") ||
        Failed(identity->get_SupportedInstrumentModels(&models), "SupportedInstrumentModels"))
        return false;
    std::printf("Driver:       %s %s by %s, for %s\n", NarrowFromBstr(identifier).c_str(),
                NarrowFromBstr(revision).c_str(), NarrowFromBstr(vendor).c_str(), NarrowFromBstr(models).c_str());
    return true;
}

int RunDemo(const DemoOptions& options)
{
    std::optional<dorvex::sim::Simulator> simulator;
    std::string resource = options.resource;
    if (resource.empty() && !options.simulate) {
        simulator.emplace();
        simulator->Start(); // an ephemeral port on 127.0.0.1
        resource = simulator->ResourceName();
        std::printf("Simulator:    7452P listening on %s\n", resource.c_str());
    }
    if (resource.empty())
        resource = "TCPIP::127.0.0.1::5025::SOCKET"; // never opened while simulating

    CComPtr<IDorvex> dorvex;
    if (!CreateDriver(dorvex))
        return 1;

    const std::string optionString =
        options.simulate ? "QueryInstrStatus=true, Simulate=true" : "QueryInstrStatus=true";
    std::printf("Initialize:   %s, IdQuery on, options \"%s\"\n", resource.c_str(), optionString.c_str());
    if (Failed(dorvex->Initialize(CComBSTR(resource), VARIANT_TRUE, VARIANT_FALSE, CComBSTR(optionString)),
               "Initialize"))
        return 1;

    const bool exercised = Exercise(*dorvex, options.simulate);
    const bool closed = !Failed(dorvex->Close(), "Close");
    if (closed)
        std::printf("Close:        done\n");
    return exercised && closed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // keeps results and errors in order when both go to one pipe
    const std::optional<DemoOptions> options = ParseArguments(argc, argv);
    if (!options) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string registry = ChooseRegistryFolder();

    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        std::fprintf(stderr, "dorvex_demo: the COM runtime could not be initialised\n");
        return 1;
    }
    int status = 1;
    try {
        if (RegisterLibrary(registry))
            status = RunDemo(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dorvex_demo: %s\n", error.what());
    }
    CoUninitialize();
    return status;
}
