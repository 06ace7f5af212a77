#include "core/cache/ModelFamilyRegistry.h"

CModelFamilyRegistry::CModelFamilyRegistry(std::initializer_list<CModelFamilyRow> rows)
{
    for (const CModelFamilyRow& row : rows) {
        if (!row.family.empty())
            modelsByFamily[row.family][row.model] = row.family;
        familyByModel[row.model] = row.family;
    }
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

const CModelFamilyRegistry& GetModelFamilyTable()
{
    // A function-local static: two threads arriving together see one complete registry.
    static const CModelFamilyRegistry registry{
        {"7452P", "DefaultFamily"},
        {"7452", "DefaultFamily"},
    };
    return registry;
}
