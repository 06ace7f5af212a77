/*
 * Fills two maps row by row, one from family to its models and one from model to its family, so
 * that lookups from either side need no scan.
 */
#include "core/cache/ModelFamilyRegistry.h"

CModelFamilyRegistry::CModelFamilyRegistry(std::initializer_list<CModelFamilyRow> rows)
{
    for (const CModelFamilyRow& row : rows)
        Add(row);
}

void CModelFamilyRegistry::Add(const CModelFamilyRow& row)
{
    // A model without a family is entered only in familyByModel; adding it here would make the
    // empty name count as a family.
    if (!row.family.empty())
        modelsByFamily[row.family][row.model] = row.family;
    familyByModel[row.model] = row.family;
}

bool CModelFamilyRegistry::IsModelInFamily(const std::string& model, const std::string& family) const
{
    const ModelSet* models = ModelsOf(family);
    return models != nullptr && models->contains(model);
}

const CModelFamilyRegistry::ModelSet* CModelFamilyRegistry::ModelsOf(const std::string& family) const
{
    const auto found = modelsByFamily.find(family);
    return found == modelsByFamily.end() ? nullptr : &found->second;
}
