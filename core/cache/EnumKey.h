#pragma once

#include <cstdint>

// Values are held as 32-bit keys, so that any value a caller passes can be looked up without first
// being turned into an enumerator that may not exist. A 16-bit table sees values cut to 16 bits.
template <class T>
std::int32_t EnumKey(std::int32_t value)
{
    if constexpr (sizeof(T) < sizeof(std::int32_t))
        return static_cast<std::int32_t>(static_cast<T>(value));
    else
        return value;
}
