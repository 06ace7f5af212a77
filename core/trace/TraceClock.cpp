/*
 * Supplies the trace's time values from the system: whole seconds from the C library, local time
 * and tick counts from the Win32 calls. One stateless object serves all callers.
 */
#include "core/trace/TraceClock.h"

#include <comrt/win32.h>

#include <ctime>

namespace {

class CSystemTraceClock final : public ITraceClock {
public:
    int64_t Now() override { return static_cast<int64_t>(std::time(nullptr)); }

    TraceLocalTime LocalTime() override
    {
        SYSTEMTIME st{};
        GetLocalTime(&st);
        return TraceLocalTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
    }

    uint64_t Counter() override
    {
        LARGE_INTEGER count{};
        QueryPerformanceCounter(&count);
        return static_cast<uint64_t>(count.QuadPart);
    }

    // Read once per process; every thread that gets here first stores the same value.
    uint64_t Frequency() override
    {
        static const uint64_t frequency = [] {
            LARGE_INTEGER f{};
            QueryPerformanceFrequency(&f);
            // Elapsed time is a tick difference divided by this value, so a failed query yields 1
            // rather than a zero divisor.
            return f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : uint64_t{1};
        }();
        return frequency;
    }
};

} // namespace

ITraceClock& SystemTraceClock()
{
    static CSystemTraceClock clock;
    return clock;
}
