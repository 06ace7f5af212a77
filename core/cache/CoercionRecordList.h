#pragma once

// The driver's bounded list of coercion records, oldest first.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// "%0.15g" in the "C" locale, the form in which coerced values are written.
std::string DoubleToString(double value);

class CCoercionRecordList {
public:
    // A limit below 1 is taken as 1, so a new record always has room.
    explicit CCoercionRecordList(std::int32_t limit);

    // Composes the record, appends it (dropping the oldest when the list is full) and returns it in out.
    void Add(std::string& out, double from, double to, const std::string& nodeName, const std::string& attributeName);

    // The oldest record, removed from the list; empty when there is none.
    std::string PopFront();

    std::size_t Count() const noexcept { return records.size(); }
    std::int32_t Limit() const noexcept { return limit; }

private:
    std::deque<std::string> records;
    std::int32_t limit;
};
