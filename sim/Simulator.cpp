/*
 * Serves one simulated meter to several TCP clients from a single poll loop, which runs on its own
 * thread between Start and Stop. Received bytes go through each client's line assembler to
 * HandleLine, which runs the command on the shared instrument and appends the reply to that
 * client's output buffer; the loop then sends as much of it as the socket takes. Other threads
 * change the fault switches, the records and the instrument under one mutex, while the client list
 * belongs to the loop alone. Stopping and disconnecting are requests: a flag is set under the
 * mutex, then a byte in a pipe wakes the loop.
 */
#include "sim/Simulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "sim/LineAssembler.h"

namespace dorvex::sim {
namespace {

// A peer that never reads its replies is dropped once this much output has piled up.
constexpr std::size_t kMaxPendingOutput = 64u << 20;
constexpr std::size_t kReceiveChunk = 64u << 10;

// errno must still hold the failed call's code on entry, because it is read only here.
[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// A line as it may be shown on a terminal: control and non-ASCII bytes as \xNN.
std::string Printable(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a literal one cannot be mistaken for the start of an
        // escape: a line feed becomes \x0A and a backslash \x5C.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// Leaves -1 behind, which makes a second call harmless and lets the loop recognise a dropped
// client.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// Owns its socket: the destructor closes it, so removing a client from the list ends the
// connection, and copying is ruled out because two owners would close the same descriptor.
struct Simulator::Client {
    Client(int socket, std::size_t maxLineLength) : fd(socket), assembler(maxLineLength) {}
    ~Client() { CloseFd(fd); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    int fd;
    LineAssembler assembler;
    std::string out; // reply bytes not yet taken by the socket
    bool closeWhenFlushed = false;
    // Past the client limit: only the refusal goes out, as the reply to whatever the peer sends first (a client that
    // drops what arrives before its first query still reads it), and input is drained unheard until the peer closes,
    // so that the close sends no reset that could cost the peer the refusal.
    bool refused = false;
    std::string refusal; // until the peer's first bytes
    bool refusalSent = false;
};

// The instrument is built from config_, not from the parameter, which has been moved from by then;
// this relies on config_ being declared before instrument_.
Simulator::Simulator(SimConfig config) : config_(std::move(config)), instrument_(config_.identity, config_.seed)
{}

// A thread that is still joinable when destroyed would terminate the program, so the loop is ended
// first.
Simulator::~Simulator()
{
    Stop();
}

void Simulator::Start(std::uint16_t port)
{
    if (loop_.joinable())
        throw std::logic_error("simulator already started");
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0)
        ThrowErrno("socket");
    try {
        // Lets a restarted simulator bind the same port while old connections still linger in
        // TIME_WAIT.
        const int yes = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ThrowErrno("cannot listen on 127.0.0.1 port " + std::to_string(port));
        if (::listen(listenFd_, 16) != 0)
            ThrowErrno("listen");
        // With port 0 the system picks the number, so the real one is read back for Port and
        // ResourceName.
        socklen_t length = sizeof address;
        if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ThrowErrno("getsockname");
        port_ = ntohs(address.sin_port);
        // Both ends are non-blocking: the loop can drain the pipe until it is empty, and Wake
        // never stalls on a full one.
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
            ThrowErrno("pipe2");
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
    } catch (...) {
        CloseFd(listenFd_);
        port_ = 0;
        throw;
    }
    // A previous Stop leaves this set, and the new loop would quit at its first wake-up.
    stopRequested_ = false;
    loop_ = std::thread([this] { Run(); });
}

void Simulator::Stop()
{
    if (!loop_.joinable())
        return;
    {
        // The lock ends before the join, since the loop needs the same mutex to see the flag;
        // holding it across the join would deadlock.
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    Wake();
    loop_.join();
    // Closed only after the join, because the loop polls these descriptors until it ends.
    CloseFd(listenFd_);
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
    port_ = 0;
}

std::string Simulator::ResourceName() const
{
    return "TCPIP::127.0.0.1::" + std::to_string(port_) + "::SOCKET";
}

void Simulator::Wake()
{
    const char byte = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
}

void Simulator::Run()
{
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<pollfd> fds;
    while (true) {
        // The set is rebuilt every round in a fixed layout: the wake pipe at 0, the listener at 1,
        // and client i at i + 2.
        fds.clear();
        fds.push_back({wakeRead_, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (const auto& client : clients) {
            // A client being closed is watched for output only. POLLOUT is requested just while
            // bytes are pending; an idle socket is nearly always writable and would keep poll from
            // sleeping.
            const short reading = client->closeWhenFlushed ? 0 : POLLIN;
            fds.push_back({client->fd, static_cast<short>(reading | (client->out.empty() ? 0 : POLLOUT)), 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }

        if (fds[0].revents != 0) {
            char drain[64];
            // Several wake-ups may collapse into one pass, as the flags carry the message.
            // Draining before reading them means a request made later still has its own byte in
            // the pipe.
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
            std::lock_guard lock(mutex_);
            if (stopRequested_)
                break;
            if (disconnectRequested_) {
                disconnectRequested_ = false;
                clients.clear();
                // The poll results describe clients that no longer exist, so the round starts
                // over.
                continue;
            }
        }

        const std::size_t polledClients = fds.size() - 2;
        for (std::size_t i = 0; i < polledClients; ++i) {
            Client& client = *clients[i];
            const short events = fds[i + 2].revents;
            bool drop = false;
            // Input is checked before hang-up, so data that arrived together with the peer's close
            // is still processed. One chunk is read per round; what remains makes poll return
            // again, after the other clients have had their turn.
            if ((events & POLLIN) != 0) {
                char buffer[kReceiveChunk];
                const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
                if (got > 0) {
                    if (client.refused) {
                        // The exchange empties the refusal, so later input from this peer adds
                        // nothing more.
                        client.out += std::exchange(client.refusal, std::string());
                    } else {
                        const std::string_view received(buffer, static_cast<std::size_t>(got));
                        // Feed runs without the mutex held, because both callbacks lock it
                        // themselves and it is not recursive.
                        client.assembler.Feed(
                            received, [&](std::string_view line) { HandleLine(client, line); },
                            [&] {
                                std::lock_guard lock(mutex_);
                                instrument_.ReportOversizedLine();
                            });
                        // Counted after the lines in them have run, so that a wait for the bytes sees their effect.
                        RecordBytes(received);
                    }
                } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    drop = true;
                }
            } else if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                drop = true;
            }
            // Sending is tried at once, without waiting for POLLOUT, so a reply normally leaves in
            // the round that read its command. A partial send keeps the rest for a later round.
            if (!drop && !client.out.empty()) {
                const ssize_t sent =
                    ::send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent > 0) {
                    client.out.erase(0, static_cast<std::size_t>(sent));
                } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    drop = true;
                }
            }
            // Once the refusal has been flushed, only the sending side is shut, so the peer sees
            // the end of the stream while its input is still drained; its own close then drops the
            // client.
            if (!drop && client.refused && client.refusal.empty() && !client.refusalSent && client.out.empty()) {
                ::shutdown(client.fd, SHUT_WR);
                client.refusalSent = true;
            }
            if ((client.closeWhenFlushed && client.out.empty()) || client.out.size() > kMaxPendingOutput)
                drop = true;
            // Only marked here by the descriptor turning -1; erasing inside the loop would shift
            // the clients against their poll entries.
            if (drop)
                CloseFd(client.fd);
        }
        std::erase_if(clients, [](const std::unique_ptr<Client>& client) { return client->fd < 0; });
        // After the connections that closed have gone, so that a client that left makes room for the next at once.
        if ((fds[1].revents & POLLIN) != 0)
            Accept(clients);
    }
}

// Takes one connection per round; others waiting keep the listener readable. A failed accept is
// ignored, as the peer may have left since poll returned.
void Simulator::Accept(std::vector<std::unique_ptr<Client>>& clients)
{
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // Refused peers do not count, so they never take a place from a client that could be served.
    const auto served = static_cast<std::size_t>(
        std::count_if(clients.begin(), clients.end(), [](const std::unique_ptr<Client>& c) { return !c->refused; }));
    if (served < config_.maxClients) {
        // Sends short replies immediately instead of holding them back for an acknowledgement.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        clients.push_back(std::make_unique<Client>(fd, config_.maxLineLength));
        return;
    }
    const std::string limit =
        std::to_string(config_.maxClients) + (config_.maxClients == 1 ? " client at once" : " clients at once");
    if (config_.log != nullptr) {
        std::lock_guard lock(mutex_);
        *config_.log << "refused:  a connection past " << limit << '\n';
        config_.log->flush();
    }
    // As many refused peers again may hold their connections open; beyond them a connection is closed at once.
    if (clients.size() >= 2 * config_.maxClients) {
        ::close(fd);
        return;
    }
    auto client = std::make_unique<Client>(fd, config_.maxLineLength);
    client->refused = true;
    client->refusal = std::string(kRefusalPrefix) + " " + limit + "\r\n";
    clients.push_back(std::move(client));
}

// Called by the assembler on the loop thread. A single lock covers recording, execution and reply,
// so other threads see either none or all of a line's effects.
void Simulator::HandleLine(Client& client, std::string_view line)
{
    std::lock_guard lock(mutex_);
    if (client.closeWhenFlushed)
        return; // the connection is going away: later input is not heard
    ++lineCount_;
    if (config_.maxRecordedLines > 0) {
        // With a limit of 0 nothing is stored and the pop on an empty deque is avoided, while the
        // count still advances.
        if (lines_.size() >= config_.maxRecordedLines)
            lines_.pop_front();
        lines_.emplace_back(line);
    }
    // Waiters are notified before the command runs, yet they cannot return until this lock is
    // released, so its effect is visible to them.
    inputArrived_.notify_all();
    std::optional<std::string> reply = instrument_.ProcessLine(line);
    if (config_.log != nullptr) {
        *config_.log << "received: " << Printable(line) << '\n';
        if (reply && !silent_)
            *config_.log << "replied:  " << Printable(*reply) << '\n';
        config_.log->flush();
    }
    // A reply suppressed here leaves an armed close in place for the next one that is really sent.
    if (!reply || silent_)
        return;
    std::string bytes = std::move(*reply) + "\r\n";
    if (closeArmed_) {
        closeArmed_ = false;
        // For "1.234" the reply is 7 bytes with its terminator, so the default sends 3, "1.2". The
        // min matters because resizing to a larger count would pad the reply with zero bytes. A
        // count of 0 closes without sending any of this reply.
        bytes.resize(std::min(closeAfterBytes_.value_or(bytes.size() / 2), bytes.size()));
        client.closeWhenFlushed = true;
    }
    client.out += bytes;
}

void Simulator::RecordBytes(std::string_view bytes)
{
    std::lock_guard lock(mutex_);
    byteCount_ += bytes.size();
    // With a limit of 10 and 8 bytes held, a chunk of 5 keeps 2 and counts all 5. The check also
    // keeps the subtraction from wrapping.
    if (bytes_.size() < config_.maxRecordedBytes)
        bytes_.append(bytes.substr(0, config_.maxRecordedBytes - bytes_.size()));
    inputArrived_.notify_all();
}

std::vector<std::string> Simulator::ReceivedLines() const
{
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

std::string Simulator::ReceivedBytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::uint64_t Simulator::ReceivedByteCount() const
{
    std::lock_guard lock(mutex_);
    return byteCount_;
}

// Lines, bytes and both counts are reset together, so later waits count from this moment.
void Simulator::ClearReceivedLines()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
    lineCount_ = 0;
    bytes_.clear();
    byteCount_ = 0;
}

bool Simulator::WaitForLines(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so input that has already arrived returns true at
    // once; false means the timeout passed first.
    return inputArrived_.wait_for(lock, timeout, [&] { return lineCount_ >= count; });
}

bool Simulator::WaitForBytes(std::uint64_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return inputArrived_.wait_for(lock, timeout, [&] { return byteCount_ >= count; });
}

// Affects replies produced from now on; bytes already buffered for a client still go out.
void Simulator::SetSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

// Fires once, on whichever client gets the next reply. An absent count means half the reply, which
// differs from a count of 0.
void Simulator::CloseDuringNextReply(std::optional<std::size_t> bytes)
{
    std::lock_guard lock(mutex_);
    closeArmed_ = true;
    closeAfterBytes_ = bytes;
}

// Returns without waiting for the connections to close; the loop does that when it wakes.
void Simulator::DisconnectClients()
{
    {
        std::lock_guard lock(mutex_);
        disconnectRequested_ = true;
    }
    if (loop_.joinable())
        Wake();
}

SimState Simulator::State() const
{
    std::lock_guard lock(mutex_);
    return instrument_.State();
}

void Simulator::SetCannedReply(std::string command, std::string reply)
{
    // WithInstrument holds the mutex while the lambda runs, so a lambda passed to it must not call
    // other members that lock. Capturing by reference is fine, as the call finishes before this
    // returns.
    WithInstrument([&](SimInstrument& instrument) { instrument.SetCannedReply(std::move(command), std::move(reply)); });
}

void Simulator::QueueReply(std::string reply)
{
    WithInstrument([&](SimInstrument& instrument) { instrument.QueueReply(std::move(reply)); });
}

void Simulator::SetErrorBits(std::uint8_t bits)
{
    WithInstrument([&](SimInstrument& instrument) { instrument.SetErrorBits(bits); });
}

void Simulator::SetIdentity(SimIdentity identity)
{
    WithInstrument([&](SimInstrument& instrument) { instrument.Identity() = std::move(identity); });
}

void Simulator::SetModel(std::string model)
{
    WithInstrument([&](SimInstrument& instrument) { instrument.Identity().model = std::move(model); });
}

void Simulator::SetInput(Quantity quantity, double value)
{
    WithInstrument([&](SimInstrument& instrument) { instrument.Signal().SetInput(quantity, value); });
}

} // namespace dorvex::sim
