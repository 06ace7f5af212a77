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
    };
    std::deque<Step> m_answers;
    std::thread m_thread;
};
