// A file descriptor that closes itself.
#pragma once

#include <unistd.h>

namespace comrt_registry {

// Owns at most one descriptor, a negative number standing for none. Copying is deleted because two
// owners would close it twice; release() gives it up unclosed, and the caller must then close it.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

} // namespace comrt_registry
