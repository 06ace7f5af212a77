// CNode's attribute-cache walks, coercion to a list value, the list check of the range setters and
// the model checks.

#include "core/cache/CoercionRecordList.h"
#include "core/cache/ModelFamilyRegistry.h"
#include "core/driver/Driver.h"
#include "core/driver/Node.h"

#include <cmath>
#include <string>

void CNode::InvalidateCache()
{
    for (auto& [key, entry] : m_attributeCache)
        entry->Invalidate();
    for (auto& [name, children] : m_childCollections)
        for (CNode* child : children)
            child->InvalidateCache();
}

void CNode::ClearCache()
{
    m_attributeCache.clear();
}

double CNode::CoerceUp(double value, int count, const double* list)
{
    for (int i = 0; i < count; ++i) {
        const double candidate = list[i];
        if (!(candidate >= value))
            continue; // also skips every value for a NaN request
        if (candidate == value)
            return value;
        if (GetRecordCoercions()) {
            if (CCoercionRecordList* records = GetCoercionRecords()) {
                std::string record;
                records->Add(record, value, candidate, GetName(),
                             std::string(GetDriver()->GetCallContext()->qualifiedName));
            }
        }
        return candidate;
    }
    // Above the last value, an empty list or NaN: left for the range check to judge.
    return value;
}

bool IsValueInList(double value, int count, const double* list)
{
    constexpr double kFloor = 1e-14;
    for (int i = 0; i < count; ++i) {
        const double candidate = list[i];
        const double magnitude = std::fmax(std::fabs(value), std::fabs(candidate));
        // Times 5, then 1e-14; where the first step overflows (above DBL_MAX / 5) the other order gives the
        // finite tolerance, so a huge value is no match for everything.
        const double five = magnitude * 5;
        const double scaled = std::isinf(five) && !std::isinf(magnitude) ? magnitude * 1e-14 * 5 : five * 1e-14;
        const double tolerance = scaled > kFloor ? scaled : kFloor;
        if (tolerance > std::fabs(value - candidate))
            return true;
    }
    return false;
}

bool CNode::IsModelSupported()
{
    return IsModelSupportedImpl();
}

bool CNode::IsModelSupportedImpl()
{
    return IsInitialized() && GetModelFamilyTable().IsModel(GetInstrumentModel());
}

bool CNode::IsCurrentModelInFamily(const std::string& family)
{
    return IsCurrentModelInFamilyImpl(family);
}

bool CNode::IsCurrentModelInFamilyImpl(const std::string& family)
{
    return IsInitialized() && IsModelInFamilyImpl(GetInstrumentModel(), family);
}

bool CNode::IsCurrentModel(const std::string& model)
{
    return IsCurrentModelImpl(model);
}

bool CNode::IsCurrentModelImpl(const std::string& model)
{
    return IsInitialized() && GetInstrumentModel() == model;
}

bool CNode::IsModelInFamily(const std::string& model, const std::string& family)
{
    return IsModelInFamilyImpl(model, family);
}

bool CNode::IsModelInFamilyImpl(const std::string& model, const std::string& family)
{
    return GetModelFamilyTable().IsModelInFamily(model, family);
}
