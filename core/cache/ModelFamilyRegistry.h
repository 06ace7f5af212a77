#pragma once

// Which instrument models the driver knows and which family each belongs to. Names compare exactly.

#include <initializer_list>
#include <string>
#include <unordered_map>

struct CModelFamilyRow {
    std::string model;
    std::string family; // empty: the model belongs to no family
};

class CModelFamilyRegistry {
public:
    // Models of one family; each value repeats the family name.
    using ModelSet = std::unordered_map<std::string, std::string>;

    // Rows are applied in order; a later row for the same model replaces its family.
    CModelFamilyRegistry(std::initializer_list<CModelFamilyRow> rows);
    // One more row, applied after the others.
    void Add(const CModelFamilyRow& row);

    bool IsModel(const std::string& model) const { return familyByModel.contains(model); }
    bool IsFamily(const std::string& family) const { return modelsByFamily.contains(family); }
    bool IsModelInFamily(const std::string& model, const std::string& family) const;

    // The family's models, or null for a name that is not a family.
    const ModelSet* ModelsOf(const std::string& family) const;

private:
    std::unordered_map<std::string, ModelSet> modelsByFamily;
    std::unordered_map<std::string, std::string> familyByModel;
};

// The process-wide registry of the driver's models. The core knows no model: the driver defines this function,
// building its registry once, on first use.
const CModelFamilyRegistry& GetModelFamilyTable();
