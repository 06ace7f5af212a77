/*
 * Checks how objects tagged with a model or family name are found for a given model. A registry
 * says which models belong to which family; the map uses it when an object is added, and a lookup
 * then prefers the exact model, next its family and last the default with the empty name. An
 * object can change that order by refusing to yield. The map owns what is added to it and frees
 * each object once.
 */
#include "core/cache/ModelBasedMap.h"
#include "core/cache/ModelFamilyRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Tagged : CModelBasedType {
    Tagged(std::string model, std::string tag, int* deaths = nullptr)
        : CModelBasedType(std::move(model)), tag(std::move(tag)), deaths(deaths)
    {}
    ~Tagged() override
    {
        if (deaths)
            ++*deaths;
    }
    std::string tag;
    int* deaths;
};

std::string TagFor(const CModelBasedMap<Tagged>& map, const std::string& model)
{
    const Tagged* found = map.LookupForModel(model);
    // The marker "<null>" keeps a failed lookup apart from an object whose tag is empty.
    return found ? found->tag : "<null>";
}

TEST(ModelFamilyRegistry, KnowsTheDefaultFamilyExactly)
{
    const CModelFamilyRegistry& registry = GetModelFamilyTable();
    EXPECT_TRUE(registry.IsModelInFamily("7452", "DefaultFamily"));
    EXPECT_TRUE(registry.IsModelInFamily("7452P", "DefaultFamily"));
    EXPECT_FALSE(registry.IsModelInFamily("7452", "OtherFamily"));
    EXPECT_FALSE(registry.IsModelInFamily("7452p", "DefaultFamily"));
    EXPECT_FALSE(registry.IsModelInFamily("7452", "defaultfamily"));
    EXPECT_TRUE(registry.IsModel("7452P"));
    // Models and families are separate sets of names, so a family name is not accepted as a model.
    EXPECT_FALSE(registry.IsModel("DefaultFamily"));
    EXPECT_TRUE(registry.IsFamily("DefaultFamily"));
}

TEST(ModelFamilyRegistry, RepeatedRowsCountOnceAndFamilylessModelsJoinNoFamily)
{
    // An empty family field registers the model but creates no family called "". The row for A is
    // given twice and must still list one model.
    const CModelFamilyRegistry registry{{"A", "F"}, {"B", ""}, {"A", "F"}};
    EXPECT_TRUE(registry.IsModel("B"));
    EXPECT_FALSE(registry.IsFamily(""));
    EXPECT_EQ(registry.ModelsOf("F")->size(), 1u);
}

// Lookup: the exact model's object, else the first family object, else the default.
TEST(ModelBasedMap, LookupOrder)
{
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> added; // (model name, tag) in order
        const char* for7452;
        const char* for7452P;
        const char* forUnknown;
    } cases[] = {
        {"default and family", {{"", "D"}, {"DefaultFamily", "F"}}, "F", "F", "D"},
        {"family then model", {{"DefaultFamily", "F"}, {"7452", "M"}}, "M", "F", "<null>"},
        {"model then family", {{"7452", "M"}, {"DefaultFamily", "F"}}, "M", "F", "<null>"},
        {"first family wins", {{"DefaultFamily", "F1"}, {"DefaultFamily", "F2"}}, "F1", "F1", "<null>"},
        {"later model wins", {{"7452", "M1"}, {"7452", "M2"}}, "M2", "<null>", "<null>"},
        {"later default wins", {{"", "D1"}, {"", "D2"}}, "D2", "D2", "D2"},
        {"only one model", {{"7452", "M"}}, "M", "<null>", "<null>"},
        {"unknown name ignored", {{"9999", "X"}, {"", "D"}}, "D", "D", "D"},
    };
    for (const auto& c : cases) {
        // A fresh map for each row, because the result depends on the order of the additions and
        // earlier objects would take part in the lookup.
        CModelBasedMap<Tagged> map;
        for (const auto& [model, tag] : c.added)
            map.Add({new Tagged(model, tag)});
        EXPECT_EQ(TagFor(map, "7452"), c.for7452) << c.name;
        EXPECT_EQ(TagFor(map, "7452P"), c.for7452P) << c.name;
        EXPECT_EQ(TagFor(map, "9999"), c.forUnknown) << c.name;
        // The empty model behaves like an unknown one: it gets the default object if there is one,
        // and null otherwise.
        EXPECT_EQ(TagFor(map, ""), c.forUnknown) << c.name << ": an empty model finds the default";
    }
}

struct NeverYields : Tagged {
    using Tagged::Tagged;
    // Yielding is what normally keeps a model's own object in place when a family object arrives
    // later. Refusing it lets the family object take over the slot, so "7452" finds F instead of
    // M.
    bool YieldsTo(const CModelBasedType&) const override { return false; }
};

TEST(ModelBasedMap, FamilyObjectThatDoesNotYieldReplacesTheModelsObject)
{
    CModelBasedMap<Tagged> map;
    map.Add({new Tagged("7452", "M"), new NeverYields("DefaultFamily", "F")});
    EXPECT_EQ(TagFor(map, "7452"), "F");
}

TEST(ModelBasedMap, OwnsEveryObjectOnceAndFreesIt)
{
    int deaths = 0;
    {
        // The inner scope destroys the map before the counter is read.
        CModelBasedMap<Tagged> map;
        auto* shared = new Tagged("DefaultFamily", "F", &deaths);
        // The name "nowhere" is in no registry row, so that object can't be reached by its name,
        // yet the map must still own and free it.
        map.Add({new Tagged("", "D", &deaths), shared, new Tagged("nowhere", "X", &deaths)});
        // Owning the pointer twice would delete it twice. The expected counts stay at 3 objects
        // and 3 deaths.
        map.Add({shared}); // the same object again is still owned once
        EXPECT_EQ(map.Owned().size(), 3u);
    }
    EXPECT_EQ(deaths, 3);
}

TEST(ModelBasedMap, UsesTheRegistryItIsGiven)
{
    const CModelFamilyRegistry registry{{"X1", "Fam"}, {"X2", "Fam"}, {"Y", ""}};
    CModelBasedMap<Tagged> map(registry);
    map.Add({new Tagged("Fam", "F"), new Tagged("Y", "Y")});
    EXPECT_EQ(TagFor(map, "X1"), "F");
    EXPECT_EQ(TagFor(map, "X2"), "F");
    EXPECT_EQ(TagFor(map, "Y"), "Y");
    // The default registry knows 7452, but this map was given another one and has no default
    // object.
    EXPECT_EQ(TagFor(map, "7452"), "<null>");
}

} // namespace
