/*
 * Copies initial settings, virtual names and qualified names out of COM collections into maps. The
 * three readers share ForEachItem, which hands each item to a lambda that reads its texts with
 * ReadText and fills the map; a failed HRESULT from the lambda ends the walk and becomes the
 * reader's result. Initial settings take two steps: FindConfigurableInitialSettings gets the
 * structure whose components ReadInitialSettings then reads.
 */
#include "core/config/ConfigStoreReaders.h"

#include "core/config/ConfigStoreAccess.h"
#include "core/config/OptionText.h"

#include <new>
#include <type_traits>

namespace {

// The tag is the caller's choice, VT_INT for data components and VT_I4 for names and ranges, and
// the number goes into the union member that belongs to it.
VARIANT IndexVariant(LONG index, VARTYPE type)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    if (type == VT_INT)
        v.intVal = index;
    else
        v.lVal = index;
    return v;
}

template <class Collection, class Item>
HRESULT ItemAt(Collection* collection, LONG index, VARTYPE type, CComPtr<Item>& item)
{
    return collection->get_Item(IndexVariant(index, type), &item);
}

// Calls visit(Item*) for items 1..Count and stops at the first failure. Count is read again before every step,
// so a collection that shrinks while it is read ends the walk instead of indexing past its end.
template <class Item, class Collection, class Visit>
HRESULT ForEachItem(Collection* collection, VARTYPE indexType, Visit&& visit)
{
    for (LONG i = 1;; ++i) {
        LONG count = 0;
        HRESULT hr = collection->get_Count(&count);
        if (FAILED(hr))
            return hr;
        // Items are numbered from 1: with a Count of 2 the walk visits 1 and 2 and ends when i is
        // 3. An empty collection gives S_OK without a visit.
        if (i > count)
            return S_OK;
        // Declared inside the loop, so each pass starts with a null pointer and releases its item
        // at the end; a visit that wants to keep the item must add its own reference.
        CComPtr<Item> item;
        if (FAILED(hr = ItemAt(collection, i, indexType, item)))
            return hr;
        // A call that succeeds but yields no item counts as a failure, because visit uses the
        // pointer without a test.
        if (!item)
            return E_POINTER;
        if (FAILED(hr = visit(item.p)))
            return hr;
    }
}

// Reads a BSTR property into narrow text.
template <class Object>
HRESULT ReadText(Object* object, HRESULT (Object::*getter)(BSTR*), std::string& text)
{
    CComBSTR value;
    const HRESULT hr = (object->*getter)(&value);
    // After a failed getter the text keeps what it held before.
    if (SUCCEEDED(hr))
        text = NarrowFromBstr(value);
    return hr;
}

// The typed Value of a setting as a VARIANT.
template <class Typed, class Value>
HRESULT ReadTypedValue(IIviDataComponent* component, CComVariant& out)
{
    CComPtr<Typed> typed;
    if (FAILED(component->QueryInterface(uuidof<Typed>(), reinterpret_cast<void**>(&typed))) || !typed)
        return E_POINTER;
    Value value{};
    const HRESULT hr = typed->get_Value(&value);
    if (FAILED(hr))
        return hr;
    // The getter's string is handed over by setting tag and pointer by hand, after Clear has freed
    // what the variant held. Assigning the string would copy it and leave `value` unfreed.
    if constexpr (std::is_same_v<Value, BSTR>) {
        out.Clear();
        out.vt = VT_BSTR;
        out.bstrVal = value; // the variant takes the string
    } else if constexpr (std::is_same_v<Value, VARIANT_BOOL>) {
        // VARIANT_BOOL is a short and would be stored as VT_I2; the comparison yields a bool,
        // which is stored as VT_BOOL.
        out = CComVariant(value != VARIANT_FALSE);
    } else {
        out = CComVariant(value);
    }
    return S_OK;
}

} // namespace

CComPtr<IIviStructure> FindConfigurableInitialSettings(IIviDataComponentCollection* components)
{
    CComPtr<IIviStructure> structure;
    if (!components)
        return structure;
    try {
        const CComBSTR name("Configurable Initial Settings");
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_BSTR;
        // The index borrows the string that `name` owns, so it is not cleared; clearing it would
        // free the string twice.
        index.bstrVal = name;
        CComPtr<IIviDataComponent> item;
        if (SUCCEEDED(components->get_Item(index, &item)) && item)
            item->QueryInterface(IIviStructure::iid, reinterpret_cast<void**>(&structure));
        else
            DiscardStoreError(); // the settings are optional: absent is no error
    } catch (...) {
        structure.Release();
    }
    return structure;
}

// Needs a non-null structure, so a null result of FindConfigurableInitialSettings has to be sorted
// out before the call.
HRESULT ReadInitialSettings(IIviStructure* settings, CConfigSettingMap& values)
{
    try {
        CComPtr<IIviDataComponentCollection> components;
        HRESULT hr = settings->get_DataComponents(&components);
        if (FAILED(hr))
            return hr;
        if (!components)
            return E_POINTER;
        return ForEachItem<IIviDataComponent>(components.p, VT_INT, [&](IIviDataComponent* item) {
            std::string name;
            std::string type;
            HRESULT hr = S_OK;
            if (FAILED(hr = ReadText(item, &IIviDataComponent::get_Name, name)) ||
                FAILED(hr = ReadText(item, &IIviDataComponent::get_Type, type)))
                return hr;
            CComVariant value;
            if (EqualsIgnoringAsciiCase(type, "String"))
                hr = ReadTypedValue<IIviString, BSTR>(item, value);
            else if (EqualsIgnoringAsciiCase(type, "Integer"))
                hr = ReadTypedValue<IIviInteger, LONG>(item, value);
            else if (EqualsIgnoringAsciiCase(type, "Real"))
                hr = ReadTypedValue<IIviReal, DOUBLE>(item, value);
            else if (EqualsIgnoringAsciiCase(type, "Boolean"))
                hr = ReadTypedValue<IIviBoolean, VARIANT_BOOL>(item, value);
            else
                return S_OK; // structures, API references and other types are not settings
            if (FAILED(hr))
                return hr;
            // Names that differ only in case or outer blanks share a key, and the later setting
            // wins: "Range" and " range " both land under "range".
            values[LowerOptionText(TrimOptionText(name))] = std::move(value);
            return S_OK;
        });
    } catch (const std::bad_alloc&) {
        // Allocations inside the lambda throw through ForEachItem to this handler, and the smart
        // pointers release their interfaces on the way.
        return E_OUTOFMEMORY;
    }
}

namespace {

// Adds the names of one range; Max is read again before every step.
HRESULT ReadRange(IIviVirtualRange* range, const std::string& name, const std::string& mapTo, long long& total,
                  CConfigNameMap& virtualToPhysical, CConfigNameMap& physicalToVirtual, CVirtualNameRefusal& refusal)
{
    LONG min = 0;
    LONG start = 0;
    HRESULT hr = range->get_Min(&min);
    if (FAILED(hr) || FAILED(hr = range->get_StartingPhysicalIndex(&start)))
        return hr;
    // 64-bit index: stepping past a Max of INT_MAX cannot wrap.
    for (long long g = min;; ++g) {
        LONG max = 0;
        if (FAILED(hr = range->get_Max(&max)))
            return hr;
        // Max is inclusive: Min 1 and Max 3 add three names, while a Max below Min adds none and
        // is no error.
        if (g > max)
            return S_OK;
        // With name "Ch", MapTo "P", Min 1 and starting index 5, g = 3 gives 3 + 5 - 1 = 7, so
        // "Ch3" maps to "P7".
        const long long physicalIndex = g + start - min;
        // The counter belongs to the whole session, so many small ranges reach the limit just as
        // one large range does. Name 65536 is still accepted; the next is refused before it is
        // stored. Repeated names count again.
        if (++total > kMaxVirtualNameCount) {
            refusal.name = name;
            refusal.reason = "The virtual name '" + name + "' maps the range " + std::to_string(min) + " to " +
                             std::to_string(max) + ", more than the " + std::to_string(kMaxVirtualNameCount) +
                             " names a driver session may map.";
            return E_INVALIDARG;
        }
        // With starting index 2147483647 and Min 0, g = 0 is accepted and g = 1 is refused.
        if (physicalIndex < INT32_MIN || physicalIndex > INT32_MAX) {
            refusal.name = name;
            refusal.reason = "The virtual name '" + name + "' maps index " + std::to_string(g) +
                             " to a physical index outside the 32-bit range.";
            return E_INVALIDARG;
        }
        const std::string virtualName = name + std::to_string(g);
        const std::string physicalName = mapTo + std::to_string(physicalIndex);
        // Only the keys are lower-cased; the values keep the store's spelling. When two virtual
        // names map to one physical name, both stay in this map, while the reverse map keeps the
        // later one.
        virtualToPhysical[LowerOptionText(virtualName)] = physicalName;
        physicalToVirtual[LowerOptionText(physicalName)] = virtualName;
    }
}

} // namespace

HRESULT ReadVirtualNames(IIviDriverSession* session, CConfigNameMap& virtualToPhysical,
                         CConfigNameMap& physicalToVirtual, CVirtualNameRefusal& refusal)
{
    try {
        // Both maps are emptied before the first store call, so even a failed read leaves no names
        // of an earlier session behind.
        virtualToPhysical.clear();
        physicalToVirtual.clear();
        CComPtr<IIviVirtualNameCollection> names;
        HRESULT hr = session->get_VirtualNames(&names);
        if (FAILED(hr))
            return hr;
        if (!names)
            return E_POINTER;
        // Kept outside the lambda so that the count runs on from one virtual name to the next.
        long long total = 0;
        return ForEachItem<IIviVirtualName>(names.p, VT_I4, [&](IIviVirtualName* item) {
            std::string name;
            std::string mapTo;
            CComPtr<IIviVirtualRangeCollection> ranges;
            HRESULT hr = S_OK;
            if (FAILED(hr = ReadText(item, &IIviVirtualName::get_Name, name)) ||
                FAILED(hr = ReadText(item, &IIviVirtualName::get_MapTo, mapTo)) ||
                FAILED(hr = item->get_VirtualRanges(&ranges)))
                return hr;
            LONG rangeCount = 0;
            if (ranges && FAILED(hr = ranges->get_Count(&rangeCount)))
                return hr;
            // A name with no ranges, or with no range collection at all, is mapped as it stands,
            // without an index, and counts as one name.
            if (rangeCount <= 0) {
                if (++total > kMaxVirtualNameCount) {
                    refusal.name = name;
                    refusal.reason =
                        "The driver session maps more than " + std::to_string(kMaxVirtualNameCount) + " virtual names.";
                    return E_INVALIDARG;
                }
                virtualToPhysical[LowerOptionText(name)] = mapTo;
                physicalToVirtual[LowerOptionText(mapTo)] = name;
                return S_OK;
            }
            for (LONG r = 1; r <= rangeCount; ++r) {
                CComPtr<IIviVirtualRange> range;
                if (FAILED(hr = ItemAt(ranges.p, r, VT_I4, range)))
                    return hr;
                if (!range)
                    return E_POINTER;
                if (FAILED(hr = ReadRange(range, name, mapTo, total, virtualToPhysical, physicalToVirtual, refusal)))
                    return hr;
            }
            return S_OK;
        });
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ReadQualifiedNames(IIviSoftwareModule* module, CConfigNameMap& qualifiedNames)
{
    try {
        CComPtr<IIviQualifiedNameCollection> names;
        HRESULT hr = module->get_QualifiedNames(&names);
        if (FAILED(hr))
            return hr;
        // A module without the collection simply has no qualified names, so null is a success
        // here, whereas ReadVirtualNames reports it as E_POINTER.
        if (!names)
            return S_OK;
        return ForEachItem<IIviQualifiedName>(names.p, VT_I4, [&](IIviQualifiedName* item) {
            std::string name;
            std::string resolution;
            HRESULT hr = S_OK;
            if (FAILED(hr = ReadText(item, &IIviQualifiedName::get_Name, name)) ||
                FAILED(hr = ReadText(item, &IIviQualifiedName::get_MapTo, resolution)))
                return hr;
            // The map is not cleared first: entries already in it stay unless the module has the
            // same name, which then replaces them.
            qualifiedNames[name] = resolution;
            return S_OK;
        });
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
