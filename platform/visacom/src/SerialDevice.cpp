/*
 * Looks at a device through an O_PATH descriptor first, and reopens that same descriptor for I/O
 * only if nothing found rules out a terminal. The result carries a descriptor, an errno or a
 * refusal; the permission advice accompanies only an EACCES from the reopen, since it is built
 * from the device's owner and mode.
 */
#include "SerialDevice.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr long kDevptsMagic = 0x1cd1;

// Whether the character device is a terminal, told without opening it: pseudo-terminals live on devpts, and sysfs
// files every other tty under the class "tty". Unknown (-1) where sysfs is not mounted.
int IsTerminalDevice(int pathFd, const struct stat& st)
{
    struct statfs fs {};
    if (::fstatfs(pathFd, &fs) == 0 && fs.f_type == kDevptsMagic)
        return 1;
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/char/%u:%u/subsystem", ::major(st.st_rdev), ::minor(st.st_rdev));
    char target[512];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    // A missing link means "no terminal" only if sysfs is there to ask; otherwise the answer stays
    // open.
    if (n < 0)
        return ::access("/sys/dev/char", F_OK) == 0 ? 0 : -1;
    const std::string cls(target, static_cast<std::size_t>(n));
    // A target such as "../../class/tty" matches; the slash in the suffix keeps out a class whose
    // name merely ends in "tty".
    return cls.size() >= 4 && cls.compare(cls.size() - 4, 4, "/tty") == 0 ? 1 : 0;
}

// Who may open the device, for a user who may not.
std::string GroupAdvice(const struct stat& st)
{
    // The numeric id stands in when the group has no entry or the lookup fails.
    std::string group = std::to_string(st.st_gid);
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(st.st_gid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->gr_name)
        group = found->gr_name;
    // Both bits are needed because the device is opened O_RDWR: 0660 passes, 0640 does not.
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
        return "The device belongs to the group '" + group +
               "', whose members may open it: add your user to that group (sudo usermod -aG " + group +
               " $USER), then log out and in again.";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("Its mode (") + mode + ") lets not even its group '" + group +
           "' open it: the machine's administrator must make it readable and writable by a group you are in.";
}

} // namespace

CTerminalOpen VisaOpenTerminal(const std::string& path)
{
    CTerminalOpen out;
    const int pathFd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (pathFd < 0) {
        out.error = errno;
        return out;
    }
    struct stat st {};
    if (::fstat(pathFd, &st) != 0) {
        out.error = errno;
    } else if (!S_ISCHR(st.st_mode)) {
        out.refusal = "it is not a character device";
    } else if (IsTerminalDevice(pathFd, st) == 0) {
        // Only a definite 0 is refused here; an unknown (-1) goes on to the reopen, where isatty()
        // decides.
        out.refusal = "it is a character device but not a terminal";
    } else {
        // The very file examined, not whatever the path names by now.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", pathFd);
        out.fd = ::open(self, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (out.fd < 0) {
            // Saved before GroupAdvice, whose own calls may change errno.
            out.error = errno;
            if (out.error == EACCES)
                out.advice = GroupAdvice(st);
        } else if (!::isatty(out.fd)) {
            ::close(out.fd);
            out.fd = -1;
            out.refusal = "it is a character device but not a terminal";
        }
    }
    ::close(pathFd);
    return out;
}
