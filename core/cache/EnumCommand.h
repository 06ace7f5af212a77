#pragma once

// One command table of an enumeration: the texts of each value for one model, one family or (empty
// model name) every model.

#include "core/cache/EnumKey.h"
#include "core/cache/ModelBasedMap.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

template <class T>
struct CEnumCommandEntry {
    // The first text is the one sent; every text is accepted in replies.
    CEnumCommandEntry(T value, std::initializer_list<std::string> texts) : value(value), texts(texts) {}

    T value;
    std::vector<std::string> texts;
};

template <class T>
class CEnumCommand : public CModelBasedType {
public:
    // Later entries win: for a repeated value its sent text, for a repeated text its value.
    CEnumCommand(std::string modelName, std::initializer_list<CEnumCommandEntry<T>> entries)
        : CEnumCommand(std::move(modelName), std::span<const CEnumCommandEntry<T>>(entries.begin(), entries.size()))
    {}

    // The same from entries built at run time, from a table of the driver.
    CEnumCommand(std::string modelName, std::span<const CEnumCommandEntry<T>> entries)
        : CModelBasedType(std::move(modelName))
    {
        for (const CEnumCommandEntry<T>& entry : entries) {
            commandByValue[static_cast<std::int32_t>(entry.value)] =
                entry.texts.empty() ? std::string() : entry.texts.front();
            for (const std::string& text : entry.texts)
                valueByCommand[text] = entry.value;
        }
    }

    const std::string* CommandFor(std::int32_t value) const
    {
        const auto found = commandByValue.find(EnumKey<T>(value));
        return found == commandByValue.end() ? nullptr : &found->second;
    }

    const T* ValueFor(const std::string& command) const
    {
        const auto found = valueByCommand.find(command);
        return found == valueByCommand.end() ? nullptr : &found->second;
    }

    // Length of the longest accepted text, 0 for an empty table.
    std::int32_t GetMaxCommandLength() const
    {
        std::size_t longest = 0;
        for (const auto& [text, value] : valueByCommand)
            longest = std::max(longest, text.size());
        return static_cast<std::int32_t>(longest);
    }

private:
    std::unordered_map<std::int32_t, std::string> commandByValue;
    std::unordered_map<std::string, T> valueByCommand;
};
