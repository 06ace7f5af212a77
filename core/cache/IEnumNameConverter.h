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

// A value as an error text inserts it: its member name, or its number when it has none, so an unknown value is
// still named in the text.
inline std::string EnumValueText(const IEnumNameConverter& names, std::int32_t value)
{
    std::string name;
    return names.ValueToName(value, name) ? name : std::to_string(value);
}
