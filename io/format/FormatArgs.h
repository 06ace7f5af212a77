#pragma once
// The caller's variable argument list as the conversions consume it. A query's printf
// and scanf share one list, so the engines take a va_list* and advance it in place.

#include <comrt/com.h>

#include <cstdarg>
#include <cstdint>

class CFormatArgs {
public:
    explicit CFormatArgs(va_list* list) noexcept : m_list(list) {}

    int Int() { return va_arg(*m_list, int); }
    int64_t Int64() { return va_arg(*m_list, int64_t); }
    double Double() { return va_arg(*m_list, double); }
    template <typename T>
    T* Pointer()
    {
        return va_arg(*m_list, T*);
    }

private:
    va_list* m_list;
};
