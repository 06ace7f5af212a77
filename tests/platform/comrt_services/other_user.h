// Runs a piece of a test in a forked child as another user: a numeric id that no account has, so that the
// registry's rules about other users' folders can be tried by a test that runs as root.
#pragma once

#include <cerrno>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// An id that no account of the machine has.
inline constexpr uid_t kOtherUser = 54321;
inline constexpr uid_t kThirdUser = 54322;

// Runs `body` in a child process, as the numeric user `uid` (group the same number) unless `uid` is 0, and returns
// what the body returned. The caller must be root to switch users. A child that fails returns a text saying so.
inline std::string InChild(uid_t uid, const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "(no fork)";
    if (pid == 0) {
        ::close(fds[0]);
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(2);
        const std::string out = body();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                ::_exit(3);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0); // no exit handlers of the parent's test run
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(child failed with status " + std::to_string(status) + ") " + out;
    return out;
}
