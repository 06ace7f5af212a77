#pragma once
// What the transfer tests send and get back: definite-length blocks and SAFEARRAY contents.

#include <gtest/gtest.h>

#include <comrt/com.h>

#include <string>
#include <vector>

// An IEEE 488.2 definite-length block: "#", the digit count, the length, the data.
inline std::string Block(const std::string& data)
{
    const std::string length = std::to_string(data.size());
    return "#" + std::to_string(length.size()) + length + data;
}

// The elements of a one-dimensional array, or none for a null array.
template <class T>
std::vector<T> Elements(SAFEARRAY* array)
{
    std::vector<T> out;
    if (array == nullptr) {
        return out;
    }
    LONG upper = -1;
    EXPECT_EQ(S_OK, SafeArrayGetUBound(array, 1, &upper));
    void* data = nullptr;
    EXPECT_EQ(S_OK, SafeArrayAccessData(array, &data));
    out.assign(static_cast<T*>(data), static_cast<T*>(data) + (upper + 1));
    SafeArrayUnaccessData(array);
    return out;
}
