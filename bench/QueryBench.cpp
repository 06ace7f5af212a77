// 10 000 "READ?" queries, each reply parsed as one double, against the simulated meter on a
// loopback TCP port:
//   ReadQuery/VisaComSession  the driver's session over VISA-COM: QueryNumber (NoPoll form) on
//                             the session buffer and the VISA-COM socket transport
//   ReadQuery/PlainSocket     send(), recv() up to the line feed and std::from_chars
// Both talk to one simulator running in this process; one iteration is all 10 000 queries.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/LoopbackPeer.h"
#include "bench/BenchSimulators.h"

#include "bench/BenchServices.h"
#include "io/visacom/VisaComSession.h"

namespace {

constexpr int kQueries = 10000;

// ---- the plain client ----

class CPlainClient {
public:
    explicit CPlainClient(std::uint16_t port) : m_fd(ConnectPlainClient(port)) {}
    ~CPlainClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Connected() const { return m_fd >= 0; }

    // Sends the command and parses the reply line as a double; false on any failure.
    bool Query(const char* command, std::size_t length, double& value)
    {
        if (::send(m_fd, command, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length))
            return false;
        std::size_t used = 0;
        for (;;) {
            const ssize_t got = ::recv(m_fd, m_reply + used, sizeof m_reply - used, 0);
            if (got <= 0)
                return false;
            used += static_cast<std::size_t>(got);
            if (m_reply[used - 1] == '\n')
                break;
            if (used == sizeof m_reply)
                return false;
        }
        const char* p = m_reply;
        if (*p == '+')
            ++p; // from_chars takes no plus sign
        return std::from_chars(p, m_reply + used, value).ec == std::errc{};
    }

private:
    int m_fd = -1;
    char m_reply[256];
};

void ReadQueryPlainSocket(benchmark::State& state)
{
    CPlainClient client(BenchSimulator().Port());
    double value = 0;
    if (!client.Connected() || !client.Query("READ?\n", 6, value)) {
        state.SkipWithError("the plain socket client could not query the simulator");
        return;
    }
    bool failed = false;
    for (auto _ : state) {
        for (int i = 0; i < kQueries && !failed; ++i) {
            failed = !client.Query("READ?\n", 6, value);
            benchmark::DoNotOptimize(value);
        }
        if (failed) {
            state.SkipWithError("a plain socket query failed");
            break;
        }
    }
}

void ReadQueryVisaComSession(benchmark::State& state)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CBenchServices services;
        CVisaComSession session;
        const std::string command = "READ?";
        double value = 0;
        HRESULT hr =
            session.Initialize(BenchSimulator().ResourceName(), &services.poller, &services.reporter, &services.enums);
        if (SUCCEEDED(hr))
            hr = session.QueryNumberNoPoll(command, &value, true, -2);
        if (FAILED(hr)) {
            char text[96];
            std::snprintf(text, sizeof text, "the VISA-COM session could not query the simulator: 0x%08X",
                          static_cast<unsigned>(hr));
            state.SkipWithError(text);
        } else {
            bool failed = false;
            for (auto _ : state) {
                for (int i = 0; i < kQueries && !failed; ++i) {
                    failed = FAILED(session.QueryNumberNoPoll(command, &value, true, -2));
                    benchmark::DoNotOptimize(value);
                }
                if (failed) {
                    state.SkipWithError("a VISA-COM session query failed");
                    break;
                }
            }
        }
        session.Close();
    }
    CoUninitialize();
}

} // namespace

BENCHMARK(ReadQueryVisaComSession)
    ->Name("ReadQuery/VisaComSession")
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadQueryPlainSocket)
    ->Name("ReadQuery/PlainSocket")
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
