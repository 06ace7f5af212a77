#pragma once
// The process's open file descriptors, to see a session's connection closed: the simulator runs in the same
// process, so both ends of a loopback connection count.

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

inline int OpenDescriptors()
{
    return static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// The simulator closes its end of a connection on its own thread.
inline bool WaitForDescriptors(int count)
{
    for (int i = 0; i < 200; ++i) {
        if (OpenDescriptors() == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
