#pragma once
// A meter on a loopback port (or on a serial line, a pseudo-terminal) that works through its commands in order, one
// at a time, answering each with a send of its own, and tags each reply with the query it answers: the n-th "READ?"
// is answered "+n.000000E+00", so a reading shows which query it belongs to. "*OPC?" answers "1" (or what AnswerWith
// sets for it), "*ESR?" and "EER?" "0", "*IDN?" an identity; a line of several queries ("*OPC?;*OPC?") gets their
// replies joined by ';', ended with CR LF. Other commands have no reply. A test makes a READ? late, lost, cut by a
// pause, sent twice, answered by an endless stream or by a text of its choice; makes any line late, slow every time or
// answered twice; makes the meter ignore "*OPC?" or every line; ends replies otherwise, or answers a line of queries
// one reply per line; sends a line nobody asked for, now or on the next new connection; or closes the connection.
// Everything that crosses the wire is logged in order ("> READ?" received, "< 1" sent). A serial meter may be paced as
// a line of a given speed: each byte it sends takes ten bits' time, and a command is worked on only once the time its
// bytes take to come has passed.

#include <chrono>
#include <sys/types.h>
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
    enum class Line { Socket, Serial };
    // With a baud rate, a serial line is paced at that speed (0: as fast as the pseudo-terminal goes).
    explicit CTaggingMeter(Line line = Line::Socket, int baud = 0);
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
    // With a pace, 256 bytes go out each `pace`: a reply that trickles.
    void StreamReading(int n, std::string head, std::uint64_t bytes,
                       std::chrono::milliseconds pace = std::chrono::milliseconds(0));
    void StopStream();
    // The next `count` "*OPC?" queries get no reply.
    void IgnoreMarkers(int count);
    // The n-th READ? is answered twice: in the same send, or the second `after` later, the meter busy meanwhile.
    void RepeatReading(int n, std::chrono::milliseconds after);
    // The n-th READ?'s reply is cut after its first four bytes by a pause of `pause`, the meter busy meanwhile; with
    // kNever the rest never comes, and the meter goes on with the next command.
    static constexpr std::chrono::milliseconds kNever{-1};
    void CutReading(int n, std::chrono::milliseconds pause);
    // The next time `line` comes, its reply is cut after `at` bytes by a pause of `pause`, the meter busy meanwhile.
    void CutLine(const std::string& line, std::size_t at, std::chrono::milliseconds pause);
    // The n-th READ? is answered `text` (its line end added).
    void ReplaceReading(int n, std::string text);
    // The next time `line` comes, its reply goes out again `after` later, the meter busy meanwhile.
    void RepeatLine(const std::string& line, std::chrono::milliseconds after);
    // `query` is answered `reply` from now on.
    void AnswerWith(const std::string& query, std::string reply);
    // What ends each reply ("\r\n" unless set).
    void EndRepliesWith(std::string end);
    // A line of several queries is answered one reply per line instead of one message.
    void AnswerOnePerLine();
    // While deaf, every line that comes is dropped unanswered.
    void SetDeaf(bool deaf);
    // Sent on the next new connection before anything is asked, as a line left over from an earlier program.
    void GreetWith(std::string text);
    // The next time `line` comes, it is answered after `delay`, the meter busy meanwhile.
    void DelayLine(const std::string& line, std::chrono::milliseconds delay);
    // Every line holding `part` keeps the meter busy for `delay` before its reply, from now on.
    void SlowLinesHolding(const std::string& part, std::chrono::milliseconds delay);
    // Sends `text` now, as a meter does a reply that nobody waits for any more.
    void SendUnasked(const std::string& text);
    // Ends the connection, as a meter that is switched off or reset.
    void CloseConnection();

    int ReadingsAsked() const;
    std::vector<std::string> Log() const;
    void ClearLog();

private:
    void Receive();
    void Work();
    // The reply to one line, how long the meter is busy before it, and what of it goes out after a pause.
    struct Reply {
        std::string text;
        std::chrono::milliseconds delay{0};
        bool stream = false;
        std::size_t cutAt = 0; // 0: whole
        std::chrono::milliseconds pause{0};
        std::string repeat; // sent again `repeatAfter` later
        std::chrono::milliseconds repeatAfter{0};
    };
    Reply Answer(const std::string& line);
    void ReceiveSerial();
    // Commands are lines: each one the bytes complete goes to the worker.
    void Received(std::string& partial, const char* data, ssize_t n);
    void Send(const std::string& bytes);
    // Writes to the serial line at its pace.
    void SendPaced(int client, const std::string& bytes);
    bool SendStream();

    int m_listener = -1;
    int m_client = -1;
    int m_stop[2] = {-1, -1};
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    // Each line with the time its last byte has come, at the line's pace.
    struct Incoming {
        std::string line;
        std::chrono::steady_clock::time_point ready;
    };
    std::deque<Incoming> m_lines;
    std::chrono::nanoseconds m_charTime{0};
    std::chrono::steady_clock::time_point m_inputClock;
    std::chrono::steady_clock::time_point m_outputClock;
    std::map<std::string, std::chrono::milliseconds> m_slowLines;
    std::vector<std::string> m_log;
    int m_readings = 0;
    int m_markersToIgnore = 0;
    Line m_line;
    std::string m_serialDevice;
    std::map<int, std::chrono::milliseconds> m_repeats;
    std::map<int, std::chrono::milliseconds> m_cuts;
    std::map<std::string, std::pair<std::size_t, std::chrono::milliseconds>> m_lineCuts;
    std::map<int, std::string> m_replacements;
    std::map<std::string, std::chrono::milliseconds> m_lineRepeats;
    std::map<std::string, std::string> m_fixed;
    std::string m_end = "\r\n";
    bool m_onePerLine = false;
    bool m_deaf = false;
    std::string m_greeting;
    std::map<std::string, std::chrono::milliseconds> m_lineDelays;
    std::map<int, std::chrono::milliseconds> m_delays;
    std::map<int, bool> m_lost;
    std::map<int, std::pair<std::string, std::uint64_t>> m_streams;
    std::uint64_t m_streamLeft = 0;
    std::chrono::milliseconds m_streamPace{0};
    std::map<int, std::chrono::milliseconds> m_paces;
    bool m_streamStopped = false;
    std::thread m_receiver;
    std::thread m_worker;
};
