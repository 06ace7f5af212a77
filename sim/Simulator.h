// The simulated meter on a loopback TCP port, with switches that let tests script faults.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/SimInstrument.h"

namespace dorvex::sim {

// The start of the line a connection past the limit receives: "<prefix> 16 clients at once".
inline constexpr std::string_view kRefusalPrefix = "dorvex_sim refused the connection: it serves at most";

struct SimConfig {
    SimIdentity identity;
    std::uint64_t seed = 1;
    std::size_t maxLineLength = 4096;        // longer lines are dropped with a device-dependent error
    std::size_t maxRecordedBytes = 1u << 20; // raw input kept for ReceivedBytes; the count goes on beyond it
    std::size_t maxRecordedLines = 1024;     // the latest lines kept for ReceivedLines; the count goes on beyond it
    std::size_t maxClients = 16;             // connections served at once; one past them is refused with a line
    std::ostream* log = nullptr;             // when set, every line received and every reply sent, as it happens
};

// One event-loop thread serves every connection (sequential reconnects and up to maxClients at once); all of them
// talk to the same meter. A connection past maxClients gets kRefusalPrefix and the limit as its one line, then the
// end of the stream. Every public member may be called from any thread.
class Simulator {
public:
    explicit Simulator(SimConfig config = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. Throws std::system_error, naming the port, when it cannot be
    // bound.
    void Start(std::uint16_t port = 0);
    void Stop(); // closes every connection; idempotent
    std::uint16_t Port() const { return port_; }
    std::string ResourceName() const; // "TCPIP::127.0.0.1::<port>::SOCKET"

    // The latest lines received (at most maxRecordedLines), terminator removed, in arrival order (dropped oversized
    // lines excepted).
    std::vector<std::string> ReceivedLines() const;
    // The raw bytes received, terminators and unfinished lines included (the first maxRecordedBytes of them),
    // and how many arrived in all: direct writes need not end with a line feed. The lines within the bytes have
    // run by the time they are counted.
    std::string ReceivedBytes() const;
    std::uint64_t ReceivedByteCount() const;
    void ClearReceivedLines(); // forgets the lines, the raw bytes and their count
    // Wait until at least `count` lines or bytes have arrived since the last clear (counted beyond what is kept).
    bool WaitForLines(std::size_t count, std::chrono::milliseconds timeout) const;
    bool WaitForBytes(std::uint64_t count, std::chrono::milliseconds timeout) const;

    // Transport faults.
    void SetSilent(bool silent); // commands still take effect; their replies are never sent
    // The next reply is cut after `bytes` bytes (default: half of it, terminator included) and the connection
    // closed.
    void CloseDuringNextReply(std::optional<std::size_t> bytes = std::nullopt);
    void DisconnectClients();

    // The meter itself, locked for the duration of the call.
    template <typename F>
    decltype(auto) WithInstrument(F&& f)
    {
        std::lock_guard lock(mutex_);
        return f(instrument_);
    }
    SimState State() const;
    void SetCannedReply(std::string command, std::string reply);
    void QueueReply(std::string reply);
    void SetErrorBits(std::uint8_t bits);
    void SetIdentity(SimIdentity identity);
    void SetModel(std::string model);
    void SetInput(Quantity quantity, double value);

private:
    struct Client;

    void Run();
    void Wake();
    void HandleLine(Client& client, std::string_view line);
    void RecordBytes(std::string_view bytes);
    void Accept(std::vector<std::unique_ptr<Client>>& clients);

    SimConfig config_;
    mutable std::mutex mutex_;
    mutable std::condition_variable inputArrived_;
    SimInstrument instrument_;
    std::deque<std::string> lines_;
    std::uint64_t lineCount_ = 0;
    std::string bytes_;
    std::uint64_t byteCount_ = 0;
    bool silent_ = false;
    bool closeArmed_ = false;
    std::optional<std::size_t> closeAfterBytes_;
    bool disconnectRequested_ = false;
    bool stopRequested_ = false;

    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::uint16_t port_ = 0;
    std::thread loop_;
};

} // namespace dorvex::sim
