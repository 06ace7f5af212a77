#pragma once

// Converts an enumeration's values to the texts of the command language and back, per model.
// A plain interface: holding a pointer to one holds no reference on its owner.

#include <cstdint>
#include <string>

class IEnumCommandConverter {
public:
    virtual bool ValueToCommand(const std::string& model, std::int32_t value, std::string& command) const = 0;
    virtual bool CommandToValue(const std::string& model, const std::string& command, std::int32_t& value) const = 0;
    virtual std::int32_t GetMaxCommandLength() const = 0;

protected:
    ~IEnumCommandConverter() = default;
};
