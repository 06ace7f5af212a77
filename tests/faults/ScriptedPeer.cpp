/*
 * Plays back a queue of scripted replies over a loopback socket from a thread of its own. The
 * test's thread appends steps and reads the resource name, while Serve splits the incoming bytes
 * into lines and takes one step off the front for each line that is not a proof of step. The mutex
 * guards the queue and the proof flag, which both threads touch; it is not held while sending, so
 * a slow answer does not block the test.
 */
#include "ScriptedPeer.h"

#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

CScriptedPeer::CScriptedPeer()
{
    ListenOnLoopback(m_listener, m_port, m_stop);
    // Started last, because Serve uses the listener and the stop descriptors from its first
    // moment.
    m_thread = std::thread([this] { Serve(); });
}

CScriptedPeer::~CScriptedPeer()
{
    (void)!::write(m_stop[1], "x", 1);
    // Joined before the descriptors are closed, since Serve may still be using them.
    m_thread.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::close(m_listener);
}

void CScriptedPeer::Answer(std::string bytes)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back({std::move(bytes), false});
}

void CScriptedPeer::AnswerLineByLine(std::string bytes)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back({std::move(bytes), false, true});
}

void CScriptedPeer::AnswerNoProofs()
{
    std::lock_guard lock(m_mutex);
    m_answersProofs = false;
}

void CScriptedPeer::AnswerThenClose(std::string bytes)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back({std::move(bytes), true});
}

std::string CScriptedPeer::ResourceName() const
{
    return "TCPIP::127.0.0.1::" + std::to_string(m_port) + "::SOCKET";
}

void CScriptedPeer::Serve()
{
    // One answer per line received; the session's proof of step ("*OPC?" repeated) is answered as a meter does.
    std::string line;
    // `line` outlives a call, so a line split over several reads is still put together.
    const auto received = [&](int client, const char* data, ssize_t n) {
        for (ssize_t i = 0; i < n; ++i) {
            if (data[i] != '\n') {
                line += data[i];
                continue;
            }
            std::string answer;
            bool close = false;
            bool lineByLine = false;
            bool proofs = true;
            {
                std::lock_guard lock(m_mutex);
                proofs = m_answersProofs;
            }
            // "*OPC?;*OPC?" has two markers and gets "1;1\r\n"; a single "*OPC?" takes a scripted
            // step instead.
            const auto markers = static_cast<std::size_t>(std::count(line.begin(), line.end(), '?'));
            if (proofs && markers >= 2 && line.find_first_not_of("*OPC?;") == std::string::npos) {
                answer = "1";
                for (std::size_t k = 1; k < markers; ++k)
                    answer += ";1";
                answer += "\r\n";
            } else {
                std::lock_guard lock(m_mutex);
                // With no step left the answer stays empty, and the line meets silence.
                if (!m_answers.empty()) {
                    answer = std::move(m_answers.front().bytes);
                    close = m_answers.front().close;
                    lineByLine = m_answers.front().lineByLine;
                    m_answers.pop_front();
                }
            }
            line.clear();
            for (std::size_t at = 0; at < answer.size();) {
                // The cap covers a last line without '\n': "a\nb" goes out as bytes 0-1, then byte
                // 2.
                const std::size_t end = lineByLine ? std::min(answer.find('\n', at), answer.size() - 1) + 1 : answer.size();
                if (at > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // The driver may have closed the connection meanwhile: no signal for that.
                (void)!::send(client, answer.data() + at, end - at, MSG_NOSIGNAL);
                at = end;
            }
            if (close) {
                ::shutdown(client, SHUT_RDWR); // the next read sees the end, and the connection is closed there
                // Lines behind this one in the same read are dropped and use up no step.
                return;
            }
        }
    };
    const int client = ServeConnections(
        m_listener, m_stop[0], [](int) {}, received, [](int ended) { ::close(ended); });
    if (client >= 0)
        ::close(client);
}
