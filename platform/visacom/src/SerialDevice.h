// Opening a serial device without first opening what is no terminal: opening a FIFO, or a device such as a
// watchdog or a tape, can have effects of its own, so the path is examined before anything is opened for I/O.
#pragma once

#include <string>

// The outcome of VisaOpenTerminal.
struct CTerminalOpen {
    int fd = -1;         // the terminal, open O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, on success
    int error = 0;       // the errno of a failed open
    std::string refusal; // or why the path is no terminal: "it is not a character device", ...
    std::string advice;  // for EACCES on the device: the group whose members may open it
};

// Opens `path` with O_PATH (which opens nothing), checks that it is a character device of the terminal class
// (a pseudo-terminal, or a device that sysfs lists as a tty), reopens it through /proc/self/fd for I/O and checks
// that the result is a terminal.
CTerminalOpen VisaOpenTerminal(const std::string& path);
