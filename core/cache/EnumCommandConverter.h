#pragma once

// The command tables of one enumeration in one member, chosen by the instrument's model.

#include "core/cache/EnumCommand.h"
#include "core/cache/IEnumCommandConverter.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The text without white space (space, tab, CR, LF, VT, FF) at either end.
inline std::string_view TrimCommandText(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

template <class T>
class CEnumCommandConverter final : public IEnumCommandConverter {
public:
    // Takes over the tables.
    CEnumCommandConverter(std::initializer_list<CEnumCommand<T>*> commandTables)
    {
        tables.Add(commandTables);
        for (const auto& table : tables.Owned())
            maxCommandLength = std::max(maxCommandLength, table->GetMaxCommandLength());
    }

    const CEnumCommand<T>* LookupForModel(const std::string& model) const { return tables.LookupForModel(model); }

    bool ValueToCommand(const std::string& model, std::int32_t value, std::string& command) const override
    {
        const CEnumCommand<T>* table = LookupForModel(model);
        if (table == nullptr)
            return false;
        const std::string* text = table->CommandFor(value);
        if (text == nullptr)
            return false;
        command = *text;
        return true;
    }

    // The reply text, trimmed, matched exactly; out is left alone when nothing matches.
    bool LookupValue(const std::string& model, const std::string& command, T& value) const
    {
        const CEnumCommand<T>* table = LookupForModel(model);
        if (table == nullptr)
            return false;
        const T* found = table->ValueFor(std::string(TrimCommandText(command)));
        if (found == nullptr)
            return false;
        value = *found;
        return true;
    }

    bool CommandToValue(const std::string& model, const std::string& command, std::int32_t& value) const override
    {
        T found{};
        if (!LookupValue(model, command, found))
            return false;
        value = static_cast<std::int32_t>(found);
        return true;
    }

    std::int32_t GetMaxCommandLength() const override { return maxCommandLength; }

private:
    CModelBasedMap<CEnumCommand<T>> tables;
    std::int32_t maxCommandLength = 0;
};
