#pragma once

// Values of an enumeration and their type-library member names, for error texts.

#include "core/cache/EnumKey.h"
#include "core/cache/IEnumNameConverter.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>

template <class T>
class CEnumNameConverter final : public IEnumNameConverter {
public:
    // Later pairs replace earlier ones in both directions.
    CEnumNameConverter(std::initializer_list<std::pair<T, const char*>> pairs)
    {
        for (const auto& [value, name] : pairs) {
            nameByValue[static_cast<std::int32_t>(value)] = name;
            valueByName[name] = value;
        }
    }

    bool ValueToName(std::int32_t value, std::string& name) const override
    {
        const auto found = nameByValue.find(EnumKey<T>(value));
        if (found == nameByValue.end())
            return false;
        name = found->second;
        return true;
    }

    bool NameToValue(const std::string& name, std::int32_t& value) const override
    {
        const auto found = valueByName.find(name);
        if (found == valueByName.end())
            return false;
        value = static_cast<std::int32_t>(found->second);
        return true;
    }

private:
    std::unordered_map<std::int32_t, std::string> nameByValue;
    std::unordered_map<std::string, T> valueByName;
};

// The converter of an enumeration declared from a list, list(X) calling X(member, value) once per member: every
// member is named as it is spelled, so the texts cannot drift from the declaration.
#define DORVEX_ENUM_NAME_PAIR(member, ...) {member, #member},
#define DORVEX_LISTED_NAME_CONVERTER(E, list) CEnumNameConverter<E>{list(DORVEX_ENUM_NAME_PAIR)}
