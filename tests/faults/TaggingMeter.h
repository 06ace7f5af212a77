#pragma once
// A meter on a loopback port that works through its commands in order, one at a time, and tags each reply with the
// query it answers: the n-th "READ?" is answered "+n.000000E+00", so a reading shows which query it belongs to.
// "*OPC?" answers "1", "*ESR?" "0", "*IDN?" an identity; a line of several queries ("*OPC?;*OPC?") gets their
// replies joined by ';', ended with CR LF. Other commands have no reply. A test makes a READ? late, lost, or
// answered by an endless stream, and can make the meter ignore "*OPC?" for a while. Everything that crosses the
// wire is logged in order ("> READ?" received, "< 1" sent).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CTaggingMeter {
public:
    CTaggingMeter();
    ~CTaggingMeter();
    CTaggingMeter(const CTaggingMeter&) = delete;
    CTaggingMeter& operator=(const CTaggingMeter&) = delete;

    std::string ResourceName() const;

    // The n-th READ? (counted from 1) is answered after `delay`, and the meter does nothing else meanwhile.
    void DelayReading(int n, std::chrono::milliseconds delay);
    // The n-th READ? gets no reply at all.
    void LoseReading(int n);
    // The n-th READ? is answered with `head` and then no terminator, followed by `bytes` of digits sent as fast as
    // the client takes them (or until StopStream).
    void StreamReading(int n, std::string head, std::uint64_t bytes);
    void StopStream();
    // The next `count` "*OPC?" queries get no reply.
    void IgnoreMarkers(int count);

    int ReadingsAsked() const;
    std::vector<std::string> Log() const;
    void ClearLog();

private:
    void Receive();
    void Work();
    std::string Answer(const std::string& line, std::chrono::milliseconds& delay, bool& stream);
    void Send(const std::string& bytes);
    bool SendStream();

    int m_listener = -1;
    int m_client = -1;
    int m_stop[2] = {-1, -1};
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::deque<std::string> m_lines;
    std::vector<std::string> m_log;
    int m_readings = 0;
    int m_markersToIgnore = 0;
    std::map<int, std::chrono::milliseconds> m_delays;
    std::map<int, bool> m_lost;
    std::map<int, std::pair<std::string, std::uint64_t>> m_streams;
    std::uint64_t m_streamLeft = 0;
    bool m_streamStopped = false;
    std::thread m_receiver;
    std::thread m_worker;
};
