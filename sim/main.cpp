// dorvex_sim: a 7452/7452P multimeter on a loopback TCP port, for the demo and for manual trials.
// The first line on stdout says where it listens, ending with the resource name a client opens; with --log every line
// received and every reply follow. It runs until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/Simulator.h"

namespace {

constexpr std::string_view kUsage =
    "usage: dorvex_sim [--port N] [--model TEXT] [--seed N] [--serial TEXT] [--firmware TEXT]\n"
    "                  [--reply COMMAND=TEXT]... [--log]\n"
    "       dorvex_sim --help | --version\n"
    "  --port N         TCP port on 127.0.0.1 (0, the default, picks a free one)\n"
    "  --model TEXT     model in the *IDN? reply (default 7452P)\n"
    "  --seed N         seed of the simulated inputs and noise (default 1)\n"
    "  --serial TEXT    serial number in the *IDN? reply\n"
    "  --firmware TEXT  firmware revision in the *IDN? reply\n"
    "  --reply C=TEXT   answer the command C (any case) with TEXT, e.g. READ?=OVLOAD; may be repeated\n"
    "  --log            print every command line received and every reply sent\n"
    "  --version        print the version and exit\n";

template <typename T>
std::optional<T> ParseUnsigned(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Identity fields go into a comma-separated reply line: no commas, no control characters.
bool IsIdentityText(std::string_view text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == ',')
            return false;
    }
    return true;
}

// A canned reply goes out as one line: no line breaks or other control characters in it.
bool IsReplyText(std::string_view text)
{
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// Every option but --log takes a value.
constexpr std::string_view kValueOptions[] = {"--port", "--model", "--seed", "--serial", "--firmware", "--reply"};

bool TakesValue(std::string_view name)
{
    for (const std::string_view option : kValueOptions) {
        if (name == option)
            return true;
    }
    return false;
}

struct Options {
    std::uint16_t port = 0;
    dorvex::sim::SimConfig config;
    std::vector<std::pair<std::string, std::string>> replies;
    bool log = false;
};

std::optional<Options> ParseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        std::optional<std::string_view> value;
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // The name first: a misspelt option is named as unknown, wherever it stands.
        if (name == "--log" && !value) {
            options.log = true;
            continue;
        }
        if (name == "--log") {
            std::cerr << "dorvex_sim: --log takes no value\n";
            return std::nullopt;
        }
        if (!TakesValue(name)) {
            std::cerr << "dorvex_sim: unknown option " << name << '\n';
            return std::nullopt;
        }
        if (!value && i + 1 < argc)
            value = argv[++i];
        if (!value) {
            std::cerr << "dorvex_sim: " << name << " needs a value\n";
            return std::nullopt;
        }
        dorvex::sim::SimIdentity& identity = options.config.identity;
        if (name == "--port") {
            const auto port = ParseUnsigned<std::uint16_t>(*value);
            if (!port) {
                std::cerr << "dorvex_sim: invalid port\n";
                return std::nullopt;
            }
            options.port = *port;
        } else if (name == "--seed") {
            const auto seed = ParseUnsigned<std::uint64_t>(*value);
            if (!seed) {
                std::cerr << "dorvex_sim: invalid seed\n";
                return std::nullopt;
            }
            options.config.seed = *seed;
        } else if (name == "--model" || name == "--serial" || name == "--firmware") {
            if (!IsIdentityText(*value)) {
                std::cerr << "dorvex_sim: " << name << " must be non-empty, without commas or control characters\n";
                return std::nullopt;
            }
            std::string& field =
                name == "--model" ? identity.model : (name == "--serial" ? identity.serial : identity.firmware);
            field = *value;
        } else if (name == "--reply") {
            const std::size_t equals = value->find('=');
            if (equals == std::string_view::npos || equals == 0 || !IsReplyText(*value)) {
                std::cerr << "dorvex_sim: --reply needs COMMAND=TEXT, without control characters\n";
                return std::nullopt;
            }
            options.replies.emplace_back(value->substr(0, equals), value->substr(equals + 1));
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "dorvex_sim " DORVEX_VERSION "\n";
        return 0;
    }
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }

    // Block the stop signals before the server thread starts, so that it inherits the mask and only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        dorvex::sim::SimConfig config = options->config;
        // Nothing in the program reads the record of what arrived; --log shows it as it comes instead.
        config.maxRecordedLines = 0;
        config.maxRecordedBytes = 0;
        if (options->log)
            config.log = &std::cout;
        dorvex::sim::Simulator simulator(config);
        for (const auto& [command, reply] : options->replies)
            simulator.SetCannedReply(command, reply);
        simulator.Start(options->port);
        std::cout << "dorvex_sim: " << config.identity.model << " listening on 127.0.0.1 port " << simulator.Port()
                  << ", resource " << simulator.ResourceName() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        simulator.Stop();
    } catch (const std::exception& error) {
        std::cerr << "dorvex_sim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
