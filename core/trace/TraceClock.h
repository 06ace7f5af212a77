// Time sources of the method trace: wall clock, local time and the high-resolution counter.
// The writer reads them through this interface so that tests can pin every time value.
#pragma once

#include <cstdint>

// Local calendar time as the trace writes it (file names, call start times).
struct TraceLocalTime {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

class ITraceClock {
public:
    virtual ~ITraceClock() = default;
    // Seconds since the epoch (C time); drives the periodic flush.
    virtual int64_t Now() = 0;
    // The local time now, to the millisecond.
    virtual TraceLocalTime LocalTime() = 0;
    // The high-resolution counter and its ticks per second (never 0).
    virtual uint64_t Counter() = 0;
    virtual uint64_t Frequency() = 0;
};

// The process's real clock; its counter frequency is read once per process.
ITraceClock& SystemTraceClock();
