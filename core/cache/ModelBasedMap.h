#pragma once

// Objects that apply to one model, to a model family, or (empty model name) to every model, and the
// map that picks the one for a given model.

#include "core/cache/ModelFamilyRegistry.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class CModelBasedType {
public:
    explicit CModelBasedType(std::string modelName) : modelName(std::move(modelName)) {}
    CModelBasedType(const CModelBasedType&) = delete;
    CModelBasedType& operator=(const CModelBasedType&) = delete;
    virtual ~CModelBasedType() = default;

    // Whether this object, reached through a family, leaves a model's existing object in place.
    virtual bool YieldsTo(const CModelBasedType& existing) const { return true; }

    const std::string& GetModelName() const noexcept { return modelName; }

private:
    std::string modelName;
};

template <class T>
class CModelBasedMap {
    static_assert(std::is_base_of_v<CModelBasedType, T>);

public:
    explicit CModelBasedMap(const CModelFamilyRegistry& registry = GetModelFamilyTable()) : registry(&registry) {}
    CModelBasedMap(const CModelBasedMap&) = delete;
    CModelBasedMap& operator=(const CModelBasedMap&) = delete;
    virtual ~CModelBasedMap() = default;

    // Takes over every object, in order:
    // - an empty model name makes the object the default (a later default wins);
    // - a model name enters it for that model (a later object for the model wins);
    // - a family name enters it for each model of the family that has no object yet, unless the new
    //   object does not yield to the existing one;
    // - any other name enters it nowhere (it is still owned and freed).
    void Add(std::initializer_list<T*> objects)
    {
        owned.reserve(owned.size() + objects.size());
        for (T* object : objects)
            AddOwned(std::unique_ptr<T>(object));
    }

    void AddOwned(std::unique_ptr<T> object)
    {
        if (!object)
            return;
        T* added = object.get();
        if (std::find_if(owned.begin(), owned.end(), [added](const auto& o) { return o.get() == added; }) !=
            owned.end()) {
            (void)object.release(); // already owned: the same object passed twice
        } else {
            owned.push_back(std::move(object));
        }
        Enter(added);
    }

    // The object for the model, else the default, else null.
    T* LookupForModel(const std::string& model) const
    {
        auto found = byModel.find(model);
        if (found == byModel.end())
            found = byModel.find(std::string());
        return found == byModel.end() ? nullptr : found->second;
    }

    // Every object added, in the order added.
    const std::vector<std::unique_ptr<T>>& Owned() const noexcept { return owned; }

private:
    void Enter(T* object)
    {
        const std::string& name = object->GetModelName();
        if (name.empty() || registry->IsModel(name)) {
            byModel[name] = object;
            return;
        }
        const CModelFamilyRegistry::ModelSet* models = registry->ModelsOf(name);
        if (models == nullptr)
            return;
        for (const auto& [model, family] : *models) {
            auto [slot, inserted] = byModel.try_emplace(model, object);
            if (!inserted && !object->YieldsTo(*slot->second))
                slot->second = object;
        }
    }

    const CModelFamilyRegistry* registry;
    std::unordered_map<std::string, T*> byModel;
    std::vector<std::unique_ptr<T>> owned;
};
