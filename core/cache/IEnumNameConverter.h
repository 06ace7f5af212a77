#pragma once

// Converts an enumeration's values to their type-library member names and back.
// A plain interface: holding a pointer to one holds no reference on its owner.

#include <cstdint>
#include <string>

class IEnumNameConverter {
public:
    virtual bool ValueToName(std::int32_t value, std::string& name) const = 0;
    virtual bool NameToValue(const std::string& name, std::int32_t& value) const = 0;

protected:
    ~IEnumNameConverter() = default;
};
