/*
 * Plays a scripted instrument for tests with two threads around one mutex. The receiver thread
 * cuts incoming bytes into lines and queues them; the worker thread takes one line at a time, has
 * Answer turn it into a Reply, and sends that with its delays, cuts and repeats. Reply settings
 * are stored under the same mutex and looked up when the worker reaches the line, so they must be
 * in place by then. Send takes the mutex itself, so it must not be called with the lock held.
 * Shutdown wakes the worker through the condition variable and the receiver through a pipe.
 */
#include "TaggingMeter.h"

#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <stdexcept>

namespace {

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // All-blank text returns here, so the search for the last character below is sure to find one.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

// A byte takes ten bits on the line, so its time is 10^10 ns divided by the baud rate: 9600 baud
// gives 1,041,666 ns. The parameter is tested, not m_line, because m_charTime is declared and so
// initialized before it. A zero time turns pacing off.
CTaggingMeter::CTaggingMeter(Line line, int baud)
    : m_charTime(line == Line::Serial && baud > 0 ? std::chrono::nanoseconds(10'000'000'000LL / baud)
                                                  : std::chrono::nanoseconds(0)),
      m_line(line), m_fixed{{"*ESR?", "0"}, {"EER?", "0"}, {"*IDN?", "BREVALON,7452P,1,1.0"}}
{
    if (line == Line::Serial) {
        // The meter holds the master side; the line is raw before anything is written to it, as a meter's is.
        m_client = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (m_client < 0 || ::grantpt(m_client) != 0 || ::unlockpt(m_client) != 0 ||
            ::ptsname_r(m_client, name, sizeof name) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot open a pseudo-terminal");
        m_serialDevice = name;
        // Without raw mode the pseudo-terminal would echo the meter's replies back to it as if
        // they were commands, and translate line ends.
        termios raw{};
        ::tcgetattr(m_client, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_client, TCSANOW, &raw);
        // The receiver starts only once the descriptors are set, since it reads them without the
        // lock.
        m_receiver = std::thread([this] { ReceiveSerial(); });
    } else {
        ListenOnLoopback(m_listener, m_port, m_stop);
        m_receiver = std::thread([this] { Receive(); });
    }
    m_worker = std::thread([this] { Work(); });
}

CTaggingMeter::~CTaggingMeter()
{
    {
        // Set under the lock, so the worker cannot test the flag, miss the notification and then
        // sleep on.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    (void)!::write(m_stop[1], "x", 1);
    // Both threads must have ended before the descriptors are closed, or one could use a number
    // already closed or given to another file.
    m_receiver.join();
    m_worker.join();
    if (m_client >= 0)
        ::close(m_client);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    if (m_listener >= 0)
        ::close(m_listener);
}

std::string CTaggingMeter::ResourceName() const
{
    if (m_line == Line::Serial)
        return "ASRL" + m_serialDevice + "::INSTR";
    return "TCPIP::127.0.0.1::" + std::to_string(m_port) + "::SOCKET";
}

// Entries keyed by reading number are not erased after use: the counter only grows, so each
// applies once. Cuts and repeats count only for a reading with its usual text, not for one lost,
// streamed or replaced.
void CTaggingMeter::RepeatReading(int n, std::chrono::milliseconds after)
{
    std::lock_guard lock(m_mutex);
    m_repeats[n] = after;
}

void CTaggingMeter::CutReading(int n, std::chrono::milliseconds pause)
{
    std::lock_guard lock(m_mutex);
    m_cuts[n] = pause;
}

void CTaggingMeter::ReplaceReading(int n, std::string text)
{
    std::lock_guard lock(m_mutex);
    m_replacements[n] = std::move(text);
}

void CTaggingMeter::RepeatLine(const std::string& line, std::chrono::milliseconds after)
{
    std::lock_guard lock(m_mutex);
    m_lineRepeats[line] = after;
}

// The key is a single query, not a whole line, because Answer splits at ';' before looking it up.
// "READ?" has its own branch and does not consult this map.
void CTaggingMeter::AnswerWith(const std::string& query, std::string reply)
{
    std::lock_guard lock(m_mutex);
    m_fixed[query] = std::move(reply);
}

void CTaggingMeter::EndRepliesWith(std::string end)
{
    std::lock_guard lock(m_mutex);
    m_end = std::move(end);
}

void CTaggingMeter::AnswerOnePerLine()
{
    std::lock_guard lock(m_mutex);
    m_onePerLine = true;
}

// Tested when a line arrives, so lines queued before the meter went deaf are still answered.
void CTaggingMeter::SetDeaf(bool deaf)
{
    std::lock_guard lock(m_mutex);
    m_deaf = deaf;
}

void CTaggingMeter::GreetWith(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_greeting = std::move(text);
}

void CTaggingMeter::DelayLine(const std::string& line, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_lineDelays[line] = delay;
}

void CTaggingMeter::SlowLinesHolding(const std::string& part, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_slowLines[part] = delay;
}

// An `at` of 0, or one not below the reply's length, leaves the reply whole.
void CTaggingMeter::CutLine(const std::string& line, std::size_t at, std::chrono::milliseconds pause)
{
    std::lock_guard lock(m_mutex);
    m_lineCuts[line] = {at, pause};
}

void CTaggingMeter::SendUnasked(const std::string& text)
{
    Send(text);
}

void CTaggingMeter::CloseConnection()
{
    // Only shut down, not closed: the descriptor stays owned by m_client until the next connection
    // or the destructor closes it.
    std::lock_guard lock(m_mutex);
    if (m_client >= 0)
        ::shutdown(m_client, SHUT_RDWR);
}

void CTaggingMeter::DelayReading(int n, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_delays[n] = delay;
}

void CTaggingMeter::LoseReading(int n)
{
    std::lock_guard lock(m_mutex);
    m_lost[n] = true;
}

void CTaggingMeter::StreamReading(int n, std::string head, std::uint64_t bytes, std::chrono::milliseconds pace)
{
    std::lock_guard lock(m_mutex);
    m_streams[n] = {std::move(head), bytes};
    m_paces[n] = pace;
}

// Ends only a stream already begun, because Answer clears the flag when a new one starts.
void CTaggingMeter::StopStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_streamStopped = true;
    }
    m_changed.notify_all();
}

void CTaggingMeter::IgnoreMarkers(int count)
{
    std::lock_guard lock(m_mutex);
    m_markersToIgnore = count;
}

int CTaggingMeter::ReadingsAsked() const
{
    std::lock_guard lock(m_mutex);
    return m_readings;
}

std::vector<std::string> CTaggingMeter::Log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void CTaggingMeter::ClearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

void CTaggingMeter::Receive()
{
    std::string partial;
    const auto accepted = [&](int client) {
        std::string greeting;
        {
            std::lock_guard lock(m_mutex);
            if (m_client >= 0)
                ::close(m_client);
            m_client = client;
            // Half a line from the previous connection must not be joined to the first command of
            // this one.
            partial.clear();
            greeting = std::exchange(m_greeting, std::string());
        }
        // Sent after the lock is released, since Send locks the same mutex, which is not
        // recursive.
        if (!greeting.empty())
            Send(greeting);
    };
    const auto received = [&](int, const char* data, ssize_t n) { Received(partial, data, n); };
    // A connection its peer ended is closed with the next one or at the end.
    ServeConnections(m_listener, m_stop[0], accepted, received, [](int) {});
}

void CTaggingMeter::ReceiveSerial()
{
    std::string partial;
    for (;;) {
        pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {m_client, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents != 0)
            return;
        char data[4096];
        const ssize_t n = ::read(m_client, data, sizeof data);
        // Once the other side has been closed, poll returns at once and read fails, so this loop
        // would spin without the sleep.
        if (n <= 0) {
            // No one holds the line's other side yet (or any more): wait for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        Received(partial, data, n);
    }
}

void CTaggingMeter::Received(std::string& partial, const char* data, ssize_t n)
{
    partial.append(data, static_cast<std::size_t>(n));
    // At the line's pace, these bytes have all come only once their time has passed since the last ones did.
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        // Counting goes on from the later of now and the previous bytes' end. On an idle line at
        // 9600 baud, the 7 bytes of "READ?\r\n" are complete about 7.3 ms from now. Lines finished
        // by the same read share one ready time.
        m_inputClock = std::max(m_inputClock, now) + m_charTime * n;
    }
    // Trimming drops the CR, and an unfinished tail stays for the next read: "READ?\r\n*OP" queues
    // "READ?" and keeps "*OP".
    for (std::size_t end = 0; (end = partial.find('\n')) != std::string::npos;) {
        std::string line = Trimmed(partial.substr(0, end));
        partial.erase(0, end + 1);
        std::lock_guard lock(m_mutex);
        m_log.push_back((m_deaf ? "> (dropped) " : "> ") + line);
        if (!m_deaf)
            m_lines.push_back({std::move(line), m_inputClock});
    }
    m_changed.notify_all();
}

// Builds the reply to a whole line, query by query, and uses up the settings made for the next
// time that line comes. For a first reading, "READ?;*OPC?" gives "+1.000000E+00;1" and the line
// end.
CTaggingMeter::Reply CTaggingMeter::Answer(const std::string& line)
{
    // Called under the lock.
    Reply answer;
    if (const auto late = m_lineDelays.find(line); late != m_lineDelays.end()) {
        answer.delay = late->second;
        m_lineDelays.erase(late);
    }
    std::chrono::milliseconds& delay = answer.delay;
    bool& stream = answer.stream;
    std::string reply;
    bool any = false;
    std::size_t from = 0;
    while (from <= line.size()) {
        std::size_t to = line.find(';', from);
        // The last query has no ';' after it. Left at npos, `to + 1` would wrap to 0 and the loop
        // would never end.
        if (to == std::string::npos)
            to = line.size();
        const std::string query = Trimmed(line.substr(from, to - from));
        from = to + 1;
        std::string part;
        bool answered = true;
        if (query == "READ?") {
            // Counted even when the reply is then lost, so later readings keep their numbers.
            const int n = ++m_readings;
            // Replaces a delay set for the whole line rather than adding to it.
            if (m_delays.count(n) != 0)
                delay = m_delays[n];
            if (m_lost.count(n) != 0) {
                answered = false;
            } else if (m_streams.count(n) != 0) {
                part = m_streams[n].first;
                m_streamLeft = m_streams[n].second;
                m_streamPace = m_paces[n];
                m_streamStopped = false;
                stream = true;
            } else if (const auto replaced = m_replacements.find(n); replaced != m_replacements.end()) {
                part = replaced->second;
            } else {
                char text[32];
                std::snprintf(text, sizeof text, "%+.6E", static_cast<double>(n));
                part = text;
                if (const auto cut = m_cuts.find(n); cut != m_cuts.end()) {
                    // Counted from the start of the line's whole reply: a lone first reading goes
                    // out as "+1.0", then "00000E+00" and the line end.
                    answer.cutAt = 4;
                    answer.pause = cut->second;
                }
                if (const auto repeat = m_repeats.find(n); repeat != m_repeats.end()) {
                    answer.repeat = part + m_end;
                    answer.repeatAfter = repeat->second;
                }
            }
        } else if (query == "*OPC?") {
            // Decided before the count drops: with 2 to ignore, the third query is the first one
            // answered.
            answered = m_markersToIgnore == 0;
            if (m_markersToIgnore > 0)
                --m_markersToIgnore;
            const auto fixed = m_fixed.find(query);
            part = fixed != m_fixed.end() ? fixed->second : "1";
        } else if (const auto fixed = m_fixed.find(query); fixed != m_fixed.end()) {
            part = fixed->second;
        } else {
            answered = false;
        }
        if (answered) {
            // The separator goes only between answered queries, so one without a reply leaves no
            // gap.
            reply += (any ? (m_onePerLine ? m_end : ";") : "") + part;
            any = true;
        }
    }
    // These delays add up, with each other and with any delay set above.
    for (const auto& [part, slow] : m_slowLines)
        if (line.find(part) != std::string::npos)
            answer.delay += slow;
    // A stream gets no line end, since its digits follow the head. A line with no answered query
    // leaves the text empty.
    if (any)
        answer.text = stream ? reply : reply + m_end;
    // Looked up after the readings, so a cut or repeat set for the line overrides one set for a
    // reading in it.
    if (const auto cut = m_lineCuts.find(line); cut != m_lineCuts.end()) {
        answer.cutAt = cut->second.first;
        answer.pause = cut->second.second;
        m_lineCuts.erase(cut);
    }
    if (const auto repeat = m_lineRepeats.find(line); repeat != m_lineRepeats.end()) {
        answer.repeat = answer.text;
        answer.repeatAfter = repeat->second;
        m_lineRepeats.erase(repeat);
    }
    if (!answer.repeat.empty() && answer.repeatAfter.count() == 0) {
        answer.text += answer.repeat; // in the same send
        answer.repeat.clear();
    }
    return answer;
}

void CTaggingMeter::Send(const std::string& bytes)
{
    // The lock is held only to fetch the client and log, because a write can block while the
    // client is not reading. Logging comes first, so a reply stands in the log before any command
    // it prompts.
    int client = -1;
    {
        std::lock_guard lock(m_mutex);
        client = m_client;
        if (!bytes.empty())
            m_log.push_back("< " + Trimmed(bytes.substr(0, std::min<std::size_t>(bytes.size(), 64))));
    }
    if (m_charTime.count() > 0) {
        SendPaced(client, bytes);
        return;
    }
    std::size_t sent = 0;
    while (client >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL makes a vanished client an error return; otherwise SIGPIPE would end the
        // test process.
        const ssize_t n = m_line == Line::Serial ? ::write(client, bytes.data() + sent, bytes.size() - sent)
                                                 : ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

void CTaggingMeter::SendPaced(int client, const std::string& bytes)
{
    // Each byte is on the other side once its ten bits have gone out, after the bytes sent before it.
    for (const char byte : bytes) {
        std::chrono::steady_clock::time_point due;
        {
            std::lock_guard lock(m_mutex);
            // After an idle spell the clock starts again from now, so no burst makes up for lost
            // time. A 15-byte reply at 9600 baud takes at least 15.6 ms.
            m_outputClock = std::max(m_outputClock, std::chrono::steady_clock::now()) + m_charTime;
            due = m_outputClock;
        }
        std::this_thread::sleep_until(due);
        if (client < 0 || ::write(client, &byte, 1) != 1)
            return;
    }
}

bool CTaggingMeter::SendStream()
{
    // Sends as fast as the client takes it; false once stopped, done, or the client is gone.
    const std::string piece(65536, '1');
    for (;;) {
        int client = -1;
        std::size_t n = 0;
        {
            std::unique_lock lock(m_mutex);
            // The wait comes before each piece, the first included, and returns true only when
            // told to stop.
            if (m_streamPace.count() > 0 &&
                m_changed.wait_for(lock, m_streamPace, [this] { return m_stopping || m_streamStopped; }))
                return false;
            if (m_stopping || m_streamStopped || m_streamLeft == 0)
                return false;
            client = m_client;
            // With a pace, 600 bytes go out as 256, 256 and 88.
            n = static_cast<std::size_t>(
                std::min<std::uint64_t>(m_streamLeft, m_streamPace.count() > 0 ? 256 : piece.size()));
        }
        // Polled without the lock and for at most 50 ms, so a stop is noticed even while the
        // client takes nothing.
        pollfd fd{client, POLLOUT, 0};
        if (client < 0 || ::poll(&fd, 1, 50) < 0)
            return false;
        if ((fd.revents & (POLLERR | POLLHUP)) != 0)
            return false;
        if ((fd.revents & POLLOUT) == 0)
            continue;
        const ssize_t sent = ::send(client, piece.data(), n, MSG_NOSIGNAL | MSG_DONTWAIT);
        // Not fatal here: the next poll shows whether the client is gone or merely has no room.
        if (sent < 0)
            continue;
        std::lock_guard lock(m_mutex);
        // The socket may take less than was offered, so only what it took is subtracted.
        m_streamLeft -= static_cast<std::uint64_t>(sent);
    }
}

void CTaggingMeter::Work()
{
    for (;;) {
        Reply reply;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_lines.empty(); });
            if (m_stopping)
                return;
            // A command is worked on once its last byte has come.
            const auto ready = m_lines.front().ready;
            // The line stays queued during this wait; only this thread removes lines, so the front
            // is still the same one afterwards.
            if (m_changed.wait_until(lock, ready, [this] { return m_stopping; }))
                return;
            const std::string line = std::move(m_lines.front().line);
            m_lines.pop_front();
            reply = Answer(line);
            // Busy with this command: nothing else is done meanwhile.
            if (reply.delay.count() > 0 && m_changed.wait_for(lock, reply.delay, [this] { return m_stopping; }))
                return;
        }
        // The line end is lost with the rest, so the client sees the next reply run on: "+1.0" and
        // then "1" read as "+1.01".
        if (reply.cutAt > 0 && reply.cutAt < reply.text.size() && reply.pause == kNever) {
            reply.text.erase(reply.cutAt); // the rest never comes
        } else if (reply.cutAt > 0 && reply.cutAt < reply.text.size()) {
            Send(reply.text.substr(0, reply.cutAt));
            std::unique_lock lock(m_mutex);
            if (m_changed.wait_for(lock, reply.pause, [this] { return m_stopping; }))
                return;
            // Send locks the mutex again, so it must be free by then.
            lock.unlock();
            reply.text.erase(0, reply.cutAt);
        }
        Send(reply.text);
        if (!reply.repeat.empty()) {
            // Busy until the second reply goes out; the next command waits for it.
            std::unique_lock lock(m_mutex);
            if (m_changed.wait_for(lock, reply.repeatAfter, [this] { return m_stopping; }))
                return;
            lock.unlock();
            Send(reply.repeat);
        }
        // Runs on this thread after the head has gone out, so later commands wait until the stream
        // ends.
        if (reply.stream)
            SendStream();
    }
}
