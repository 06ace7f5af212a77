// The core's model registry, filled with the driver's models.

#include "dmm/meter/DorvexModels.h"

#include "core/cache/ModelFamilyRegistry.h"

const CModelFamilyRegistry& GetModelFamilyTable()
{
    // A function-local static: two threads arriving together see one complete registry.
    static const CModelFamilyRegistry registry = [] {
        CModelFamilyRegistry models{};
        for (const char* model : kDorvexModels)
            models.Add({model, kDorvexModelFamily});
        return models;
    }();
    return registry;
}
