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
#include <vector>

// An id that no account of the machine has.
inline constexpr uid_t kOtherUser = 54321;
inline constexpr uid_t kThirdUser = 54322;

// Who a child runs as: a numeric user, its primary group and its supplementary groups, as the kernel holds them
// (however /etc/group, /etc/gshadow or a name service would list them).
struct ChildCredentials {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// Runs `body` in a child process as `who` unless its uid is 0, and returns what the body returned. The caller must be
// root to switch users. A child that fails returns a text saying so.
inline std::string InChild(const ChildCredentials& who, const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "(no fork)";
    if (pid == 0) {
        ::close(fds[0]);
        if (who.uid != 0 && (::setgroups(who.groups.size(), who.groups.data()) != 0 || ::setgid(who.gid) != 0 ||
                             ::setuid(who.uid) != 0))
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

// As the numeric user `uid`, its group the same number and no other.
inline std::string InChild(uid_t uid, const std::function<std::string()>& body)
{
    return InChild(ChildCredentials{uid, static_cast<gid_t>(uid), {}}, body);
}
