// The ten exported accessors: identifier known, type matching, direction allowed, then the entry's function.
#include "c_api/attributes/AttributeMap.h"
#include "c_api/include/dorvex.h"

#include <new>

namespace {

// The entry for a read (or write) with the accessor of `type`, or the status that refuses it.
ViStatus Select(ViSession vi, ViAttr id, ViInt32 type, bool write, const CIviCAttributeEntry*& entry) noexcept
{
    // Find builds the table on first use and may throw; an exception leaving this noexcept
    // function would end the process.
    try {
        entry = CIviCAttributeMap::Find(id);
    } catch (const std::bad_alloc&) {
        // This path skips ReportError, so the status is returned without being recorded for the
        // session.
        return IVI_ERROR_OUT_OF_MEMORY; // the table could not be built
    }
    // This test comes first because the later ones read through entry.
    if (entry == nullptr)
        return CIviCAttributeMap::ReportError(vi, IVI_ERROR_INVALID_ATTRIBUTE);
    // The type test protects the untyped pointer: the entry's function casts value to the C type
    // that belongs to entry->type, so a mismatch would read or write the wrong size. It precedes
    // the direction test, so writing the read-only string IVI_ATTR_LOGICAL_NAME through the
    // ViInt32 setter reports a type mismatch, not a write error.
    if (entry->type != type)
        return CIviCAttributeMap::ReportError(vi, IVI_ERROR_TYPES_DO_NOT_MATCH);
    if (write && entry->set == nullptr)
        return CIviCAttributeMap::ReportError(vi, IVI_ERROR_IVI_ATTR_NOT_WRITABLE);
    if (!write && entry->get == nullptr)
        return CIviCAttributeMap::ReportError(vi, IVI_ERROR_IVI_ATTR_NOT_READABLE);
    return VI_SUCCESS;
}

// bufferSize matters to string attributes only; the fixed-size getters pass 0.
ViStatus Get(ViSession vi, ViConstString channel, ViAttr id, ViInt32 type, ViInt32 bufferSize, void* value) noexcept
{
    const CIviCAttributeEntry* entry = nullptr;
    const ViStatus status = Select(vi, id, type, false, entry);
    return status != VI_SUCCESS ? status : entry->get(vi, channel, bufferSize, value);
}

// For the fixed-size types value is the address of the accessor's own parameter; for strings it is
// the caller's text pointer itself.
ViStatus Set(ViSession vi, ViConstString channel, ViAttr id, ViInt32 type, const void* value) noexcept
{
    const CIviCAttributeEntry* entry = nullptr;
    const ViStatus status = Select(vi, id, type, true, entry);
    return status != VI_SUCCESS ? status : entry->set(vi, channel, value);
}

} // namespace

// The accessors of the four fixed-size types, one getter and one setter each.
// clang-format off
#define DORVEX_VALUE_ACCESSORS(T, typeCode)                                                                            \
    ViStatus dorvex_GetAttribute##T(ViSession vi, ViConstString ChannelName, ViAttr AttributeID, T* AttributeValue)    \
    {                                                                                                                  \
        return Get(vi, ChannelName, AttributeID, typeCode, 0, AttributeValue);                                         \
    }                                                                                                                  \
    ViStatus dorvex_SetAttribute##T(ViSession vi, ViConstString ChannelName, ViAttr AttributeID, T AttributeValue)     \
    {                                                                                                                  \
        return Set(vi, ChannelName, AttributeID, typeCode, &AttributeValue);                                           \
    }
// T and the type code in each row must describe the same C type, since Select compares only the
// code. No table entry has the session type, so the ViSession pair answers a known attribute with
// a type mismatch.
DORVEX_VALUE_ACCESSORS(ViInt32, kAttrTypeInt32)
DORVEX_VALUE_ACCESSORS(ViReal64, kAttrTypeReal64)
DORVEX_VALUE_ACCESSORS(ViBoolean, kAttrTypeBoolean)
DORVEX_VALUE_ACCESSORS(ViSession, kAttrTypeSession)
#undef DORVEX_VALUE_ACCESSORS
// clang-format on

ViStatus dorvex_GetAttributeViString(ViSession vi, ViConstString ChannelName, ViAttr AttributeID, ViInt32 BufferSize,
                                     ViChar AttributeValue[])
{
    // The buffer is passed on unchecked, null or not; handling it together with BufferSize is left
    // to the entry's getter.
    return Get(vi, ChannelName, AttributeID, kAttrTypeString, BufferSize, AttributeValue);
}

ViStatus dorvex_SetAttributeViString(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                     ViConstString AttributeValue)
{
    return Set(vi, ChannelName, AttributeID, kAttrTypeString, AttributeValue);
}
