/*
 * Turns one traced call argument into attributes of the element the caller has open in the
 * CTraceLog. Scalars sit in a VARIANT: inputs by value with their text copied, outputs as VT_BYREF
 * pointers that are followed only when the record is written. Arrays stay the caller's pointers
 * with m_value left VT_EMPTY, and WriteAttributes chooses the array or scalar path by which
 * pointer is set. An element must be open before writing, and the caller's variables and arrays
 * must still exist then.
 */
#include "core/trace/TraceParameter.h"

#include "core/trace/TraceLog.h"
#include "core/trace/TraceValue.h"

#include <comrt/bstr.h>

#include <algorithm>
#include <new>

namespace {

// Element types whose value fits the VARIANT's value union.
bool IsScalarElementType(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_ERROR:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

// SHORT and VARIANT_BOOL share one C++ type, so this tag alone decides whether -1 is traced as a
// Boolean or as a number.
VARTYPE SixteenBitType(TraceType type)
{
    return type == TraceType::Boolean ? VT_BOOL : VT_I2;
}

} // namespace

CTraceParameter::CTraceParameter(std::string name, TraceType type, SHORT value) : m_name(std::move(name))
{
    m_value.vt = SixteenBitType(type);
    m_value.iVal = value; // boolVal shares the storage
}

CTraceParameter::CTraceParameter(std::string name, TraceType type, SHORT* out, SHORT)
    : m_name(std::move(name)), m_direction(TraceDirectionOut)
{
    InitByReference(SixteenBitType(type), out);
}

CTraceParameter::CTraceParameter(std::string name, LONG value) : m_name(std::move(name))
{
    m_value.vt = VT_I4;
    m_value.lVal = value;
}

CTraceParameter::CTraceParameter(std::string name, LONG* out, LONG)
    : m_name(std::move(name)), m_direction(TraceDirectionOut)
{
    InitByReference(VT_I4, out);
}

CTraceParameter::CTraceParameter(std::string name, double value) : m_name(std::move(name))
{
    m_value.vt = VT_R8;
    m_value.dblVal = value;
}

CTraceParameter::CTraceParameter(std::string name, double* out, double)
    : m_name(std::move(name)), m_direction(TraceDirectionOut)
{
    InitByReference(VT_R8, out);
}

CTraceParameter::CTraceParameter(std::string name, BSTR value) : m_name(std::move(name))
{
    BSTR copy = nullptr;
    if (value != nullptr) {
        // Copying by stored length keeps NULs embedded in the text. A null input stays null, so a
        // null copy here can only mean that the allocation failed.
        copy = SysAllocStringLen(value, SysStringLen(value));
        if (copy == nullptr)
            throw std::bad_alloc();
    }
    m_value.vt = VT_BSTR;
    m_value.bstrVal = copy;
}

CTraceParameter::CTraceParameter(std::string name, BSTR* out, BSTR)
    : m_name(std::move(name)), m_direction(TraceDirectionOut)
{
    InitByReference(VT_BSTR, out);
}

CTraceParameter::CTraceParameter(std::string name, LONGLONG* out, LONGLONG)
    : m_name(std::move(name)), m_direction(TraceDirectionOut)
{
    InitByReference(VT_I8, out);
}

// Only the pointer is kept, so the array must outlive this record, and its contents are read when
// the record is written.
CTraceParameter::CTraceParameter(std::string name, SAFEARRAY* value) : m_name(std::move(name)), m_inArray(value)
{}

// WriteAttributes looks at out first; current is used only when out is null.
CTraceParameter::CTraceParameter(std::string name, SAFEARRAY** out, SAFEARRAY* current)
    : m_name(std::move(name)), m_inArray(current), m_outArray(out), m_direction(TraceDirectionOut)
{}

CTraceParameter::CTraceParameter(CTraceParameter&& other) noexcept
    : m_name(std::move(other.m_name)),
      m_value(other.m_value),
      m_inArray(other.m_inArray),
      m_outArray(other.m_outArray),
      m_direction(other.m_direction)
{
    // Without this, both destructors would free the same BSTR. The array pointers need no reset
    // because the destructor never frees them.
    other.m_value.vt = VT_EMPTY; // the copied text now belongs here
}

CTraceParameter::~CTraceParameter()
{
    // Frees the copied text of a BSTR input. For a VT_BYREF value it only resets the tag and
    // leaves the caller's variable alone.
    VariantClear(&m_value);
}

void CTraceParameter::InitByReference(VARTYPE vt, void* target)
{
    m_value.vt = static_cast<VARTYPE>(VT_BYREF | vt);
    m_value.byref = target;
}

HRESULT CTraceParameter::WriteAttributes(CTraceLog& log) const
{
    HRESULT hr = S_OK;
    log.WriteAttribute("Name", m_name);
    switch (m_direction) {
    case TraceDirectionIn:
        log.WriteAttribute("Direction", "In");
        break;
    case TraceDirectionOut:
        log.WriteAttribute("Direction", "Out");
        break;
    case TraceDirectionInOut:
        log.WriteAttribute("Direction", "InOut");
        break;
    default:
        log.WriteAttribute("Direction", "");
        hr = E_UNEXPECTED;
        break;
    }
    HRESULT valueHr;
    // The out array is fetched through its pointer now, so an array the call has just created is
    // the one written. A null array behind out still takes the array path and gives NumDims 0,
    // while a null input array falls through to the scalar path as VT_EMPTY.
    if (m_outArray != nullptr)
        valueHr = WriteArrayValue(log, *m_outArray);
    else if (m_inArray != nullptr)
        valueHr = WriteArrayValue(log, m_inArray);
    else
        valueHr = WriteScalarValue(log, m_value);
    // An unknown direction still gets its value written, but its error takes precedence over the
    // value's result.
    return FAILED(hr) ? hr : valueHr;
}

HRESULT CTraceParameter::WriteScalarValue(CTraceLog& log, const VARIANT& value)
{
    log.WriteAttribute("Value", GetTraceValueText(value));
    log.WriteAttribute("DataType", GetTraceTypeName(value.vt, false));
    return S_OK;
}

HRESULT CTraceParameter::WriteArrayValue(CTraceLog& log, SAFEARRAY* array)
{
    if (array == nullptr) {
        log.WriteAttribute("NumDims", "0");
        return S_OK;
    }
    const UINT dims = SafeArrayGetDim(array);
    log.WriteAttribute("NumDims", GetTraceDecimalText(dims));

    // Right-most dimension first, the order in which the descriptor keeps its bounds.
    std::string sizes;
    long long count = 0;
    LONG lowest = 0;
    // Ends with count and lowest describing dimension 1, which the element loop below relies on. A
    // 2 by 3 array gives "3,2".
    for (UINT d = dims; d >= 1; --d) {
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, d, &lower);
        SafeArrayGetUBound(array, d, &upper);
        // Widened before subtracting, since bounds 0 to 2147483647 hold 2147483648 elements, too
        // many for a LONG. An empty dimension, 0 to -1, gives 0.
        count = static_cast<long long>(upper) - lower + 1;
        lowest = lower;
        if (!sizes.empty())
            sizes += ',';
        sizes += GetTraceDecimalText(count);
    }
    log.WriteAttribute("DimSizes", sizes);

    VARTYPE vt = VT_EMPTY;
    HRESULT hr = SafeArrayGetVartype(array, &vt);
    if (FAILED(hr))
        return hr;
    log.WriteAttribute("DataType", GetTraceTypeName(vt, true));

    // Every attribute of the parameter must be written before this point: the first Element child
    // ends the start tag, and the log ignores later attributes.
    if (dims != 1 || !log.GetTraceArray())
        return S_OK;
    // With 25 elements and a limit of 10, ten are written while DimSizes still says 25. A limit of
    // zero or less writes none.
    const long long limit = std::min<long long>(count, log.GetArraySizeMax());
    for (long long i = 0; i < limit; ++i) {
        // Counted from the array's own lower bound, so arrays that do not start at 0 are traced as well.
        const LONG index = static_cast<LONG>(lowest + i);
        VARIANT element{};
        bool readable = true;
        if (vt == VT_VARIANT)
            hr = SafeArrayGetElement(array, &index, &element);
        else if (IsScalarElementType(vt) && SafeArrayGetElemsize(array) <= sizeof element.llVal)
            hr = SafeArrayGetElement(array, &index, &element.llVal);
        else
            readable = false; // cannot be held by a VARIANT: written as an unknown value
        if (FAILED(hr))
            return hr;
        // SafeArrayGetElement fills in only the raw value, so the tag is added here; a VT_VARIANT
        // element arrives with its own.
        if (readable && vt != VT_VARIANT)
            element.vt = vt;
        // Opened only after the read succeeded, so a failed read returns without leaving an
        // Element open.
        log.StartElement("Element", true);
        if (readable) {
            WriteScalarValue(log, element);
            // Releases the string copy or interface reference that SafeArrayGetElement made for
            // this element.
            VariantClear(&element);
        } else {
            log.WriteAttribute("Value", "(unknown)");
            log.WriteAttribute("DataType", "(unknown)");
        }
        log.EndElement(true);
    }
    return S_OK;
}
