#pragma once
// The process-wide table of the IVI-C attributes: each identifier's type and the functions that read and write it.
// Built on first use, read without a lock afterwards.

#include <ivicshared/visatype.h>

// Type codes of the entries.
inline constexpr ViInt32 kAttrTypeInt32 = 1;
inline constexpr ViInt32 kAttrTypeReal64 = 3;
inline constexpr ViInt32 kAttrTypeBoolean = 4;
inline constexpr ViInt32 kAttrTypeSession = 5;
inline constexpr ViInt32 kAttrTypeString = 6;

// value points to the accessor's output (a buffer of bufferSize characters for strings) or to its input value.
using AttributeGetter = ViStatus (*)(ViSession vi, ViConstString channelName, ViInt32 bufferSize, void* value);
using AttributeSetter = ViStatus (*)(ViSession vi, ViConstString channelName, const void* value);

struct CIviCAttributeEntry {
    ViInt32 type;
    AttributeGetter get;
    AttributeSetter set; // null for a read-only attribute
};

class CIviCAttributeMap {
public:
    // The entry of an identifier, or null.
    static const CIviCAttributeEntry* Find(ViAttr id);
    // Records status with its status text and returns it.
    static ViStatus ReportError(ViSession vi, ViStatus status) noexcept;
};
