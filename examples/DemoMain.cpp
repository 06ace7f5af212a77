// dorvex_demo: initialises the driver, identifies the meter, configures it,
// takes readings and shows how an instrument error reaches the caller.
//
//   dorvex_demo                        against the built-in simulator on a loopback port
//   dorvex_demo --resource <VISA>      against a real meter, e.g. TCPIP::192.0.2.7::5025::SOCKET
//   dorvex_demo --simulate             the driver's simulation mode, no I/O at all

#include "DemoMeter.h"

#include "com/identity/DorvexIds.h"
#include "sim/Simulator.h"

#include <comrt/com.h>
#include <comrt/inproc.h>
#include <comrt/registry.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kReadings = 3;
constexpr const char* kRangeCommand = "VDC 10V";
// A command the meter does not know: the status poll after it reports the error.
constexpr const char* kUnknownCommand = "VOLTS 10";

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

// The registry folder: COMRT_REGISTRY_DIR when set, else one beside the program, so
// a demo run never writes to the user's own registry. The ProgID entry names the
// source of the driver's error information.
bool PrepareRegistry()
{
    const char* dir = std::getenv("COMRT_REGISTRY_DIR");
    if (dir == nullptr || *dir == '\0') {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return false;
        setenv("COMRT_REGISTRY_DIR", (program.parent_path() / "registry").c_str(), 1);
    }
    const std::string key = ComRtClsidKey(CLSID_Dorvex) + "\\ProgID";
    return ComRtRegSetString(HKEY_CLASSES_ROOT, key, "", kDorvexProgId) == 0;
}

// The thread's COM error information: who raised it and what it says.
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
    if (source.Length() != 0)
        text += "\n    (source " + NarrowFromBstr(source) + ")";
    return text;
}

// Prints a failed step with its HRESULT and error information; true when it failed.
bool Failed(HRESULT hr, const char* step)
{
    if (SUCCEEDED(hr))
        return false;
    std::fprintf(stderr, "dorvex_demo: %s failed, HRESULT 0x%08X:\n    %s\n", step, static_cast<unsigned>(hr),
                 TakeErrorDescription().c_str());
    return true;
}

// Initialised meter: identity, configuration, readings, one instrument error.
bool Exercise(CDemoMeter& meter, bool simulate)
{
    if (Failed(meter.ResetInstrument(), "Reset"))
        return false;
    std::printf("Reset:        done\n");

    CInstrumentIdentity identity;
    if (Failed(meter.GetInstrumentIdentity(identity), "reading the instrument identity"))
        return false;
    const char* notQueried = simulate ? "(not queried in simulation)" : "";
    std::printf("Manufacturer: %s\n", identity.manufacturer.empty() ? notQueried : identity.manufacturer.c_str());
    std::printf("Model:        %s\n", identity.model.c_str());
    std::printf("Serial:       %s\n", identity.serialNumber.empty() ? notQueried : identity.serialNumber.c_str());
    std::printf("Firmware:     %s\n",
                identity.firmwareRevision.empty() ? notQueried : identity.firmwareRevision.c_str());

    if (simulate) {
        std::printf("Simulation: no instrument I/O, so no configuration, readings or instrument errors\n");
    } else {
        if (Failed(meter.Configure(kRangeCommand), "Configure"))
            return false;
        std::printf("Configure:    \"%s\" (DC volts, 10 V range)\n", kRangeCommand);
        for (int i = 1; i <= kReadings; ++i) {
            double volts = 0;
            if (Failed(meter.Read(&volts), "Read"))
                return false;
            std::printf("Reading %d:    %.6f V\n", i, volts);
        }

        std::printf("Sending the unknown command \"%s\":\n", kUnknownCommand);
        const HRESULT hr = meter.Configure(kUnknownCommand);
        if (SUCCEEDED(hr)) {
            std::fprintf(stderr, "dorvex_demo: the meter accepted \"%s\"; no error to show\n", kUnknownCommand);
            return false;
        }
        std::printf("  HRESULT 0x%08X:\n    %s\n", static_cast<unsigned>(hr), TakeErrorDescription().c_str());
    }

    LONG code = 0;
    std::string message;
    if (Failed(meter.QueryError(&code, message), "ErrorQuery"))
        return false;
    std::printf("ErrorQuery:   %d, \"%s\"\n", static_cast<int>(code), message.c_str());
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

    CComPtr<CDemoMeter> meter;
    if (Failed(CDemoMeter::Create(&meter), "creating the driver object"))
        return 1;
    const CDriverIdentity& driver = meter->GetIdentity();
    std::printf("Driver:       %s %s by %s, for %s\n", driver.identifier.c_str(), driver.revision.c_str(),
                driver.vendor.c_str(), driver.supportedInstrumentModels.c_str());

    const std::string optionString =
        options.simulate ? "QueryInstrStatus=true, Simulate=true" : "QueryInstrStatus=true";
    std::printf("Initialize:   %s, IdQuery on, options \"%s\"\n", resource.c_str(), optionString.c_str());
    if (Failed(meter->Open(resource, optionString), "Initialize"))
        return 1;

    const bool exercised = Exercise(*meter, options.simulate);
    const bool closed = !Failed(meter->CloseSession(), "Close");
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
    if (!PrepareRegistry())
        std::fprintf(stderr, "dorvex_demo: note: the registry is not writable; errors will name no source\n");

    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        std::fprintf(stderr, "dorvex_demo: the COM runtime could not be initialised\n");
        return 1;
    }
    int status = 1;
    try {
        status = RunDemo(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dorvex_demo: %s\n", error.what());
    }
    CoUninitialize();
    return status;
}
