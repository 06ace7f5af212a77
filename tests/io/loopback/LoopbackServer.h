#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// A one-client TCP instrument on 127.0.0.1 for the session's loopback tests: it keeps every
// byte it receives, and answers each command (a line ending in "\n") with the next queued reply,
// sent exactly as given, at once or after a delay.
class CLoopbackServer {
public:
    CLoopbackServer();
    ~CLoopbackServer();
    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    std::string Resource() const; // "TCPIP::127.0.0.1::<port>::SOCKET"
    void QueueReply(std::string reply, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // The next command is answered by `piece`, sent again and again until StopStream, which ends it with "\n".
    void QueueStream(std::string piece);
    void StopStream();
    // Each command line takes the next queued reply; the session's proof of step ("*OPC?" repeated) is answered as a
    // meter does, in order, and not kept with what was received.
    // Waits until at least `count` bytes have arrived (two seconds at most) and returns them all.
    std::string Received(std::size_t count);
    void ClearReceived();

private:
    void Run();
    void SendAll(int fd, const std::string& bytes);

    int m_listener = -1;
    int m_port = 0;
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_received;
    std::string m_partial; // a command line not yet whole
    struct Reply {
        std::string bytes;
        std::chrono::milliseconds delay;
        bool stream;
    };
    struct Scheduled {
        std::chrono::steady_clock::time_point at;
        std::string bytes;
    };
    std::deque<Reply> m_replies;
    std::deque<Scheduled> m_scheduled;
    std::string m_streamPiece; // sent while not empty
    std::thread m_thread;
};
