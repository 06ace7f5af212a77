#pragma once
// A loopback TCP peer that answers each line it receives with the next scripted bytes, sent
// exactly as given (no terminator is added), and keeps the connection open unless the answer
// closes it. It shows what the simulator cannot: a reply whose terminator never comes, a peer
// that is no meter.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class CScriptedPeer {
public:
    CScriptedPeer();
    ~CScriptedPeer();
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    void Answer(std::string bytes);
    // As Answer, each line in a packet of its own, a moment after the one before, as a slow peer sends them.
    void AnswerLineByLine(std::string bytes);
    // From now on the proof of step is a line like any other, as a peer that is no meter (or a stopped meter) has it.
    void AnswerNoProofs();
    // The next line is answered with `bytes` (none: no answer), and then the connection is ended.
    void AnswerThenClose(std::string bytes);
    std::string ResourceName() const;

private:
    void Serve();

    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    struct Step {
        std::string bytes;
        bool close = false;
        bool lineByLine = false;
    };
    std::deque<Step> m_answers;
    bool m_answersProofs = true;
    std::thread m_thread;
};
