// One traced argument of a COM call: its name, direction and value (or array), as the wrapper hands it to
// CMethodTrace. Inputs are captured at construction; outputs point at the caller's variable, so the value present
// when the call ends is the one written. The wrapper holds its records by value, in its own frame.
#pragma once

#include "core/trace/TraceType.h"

#include <comrt/safearray.h>
#include <comrt/unknown.h>
#include <comrt/variant.h>

#include <string>
#include <type_traits>

class CTraceLog;

enum TraceDirection : int32_t {
    TraceDirectionIn = 0,
    TraceDirectionOut = 1,
    TraceDirectionInOut = 2,
};

class CTraceParameter {
public:
    // A 16-bit value is a Boolean (VARIANT_BOOL) or an integer (SHORT): one C++ type, so the caller says which.
    // TraceType::Boolean gives a Boolean record, any other type an Int16 one.
    CTraceParameter(std::string name, TraceType type, SHORT value);
    CTraceParameter(std::string name, TraceType type, SHORT* out, SHORT current);
    CTraceParameter(std::string name, LONG value);
    CTraceParameter(std::string name, LONG* out, LONG current);
    CTraceParameter(std::string name, double value);
    CTraceParameter(std::string name, double* out, double current);
    CTraceParameter(std::string name, BSTR value); // keeps a copy of the text
    CTraceParameter(std::string name, BSTR* out, BSTR current);
    CTraceParameter(std::string name, LONGLONG* out, LONGLONG current);
    CTraceParameter(std::string name, SAFEARRAY* value);
    CTraceParameter(std::string name, SAFEARRAY** out, SAFEARRAY* current);

    // The driver's and the IviDmm enumerations travel as 32-bit values.
    template <class E>
    requires std::is_enum_v<E> CTraceParameter(std::string name, E value)
        : CTraceParameter(std::move(name), static_cast<LONG>(value))
    {}
    template <class E>
    requires std::is_enum_v<E> CTraceParameter(std::string name, E* out, E current)
        : m_name(std::move(name)), m_direction(TraceDirectionOut)
    {
        static_assert(sizeof(E) == sizeof(LONG), "a traced enumeration is a 32-bit value");
        InitByReference(VT_I4, out);
    }
    // Interface pointers returned through a pointer are written as "(interface)".
    template <class I>
    requires std::is_base_of_v<IUnknown, I> CTraceParameter(std::string name, I** out, I* current)
        : m_name(std::move(name)), m_direction(TraceDirectionOut)
    {
        InitByReference(VT_UNKNOWN, out);
    }

    ~CTraceParameter(); // clears Value; the arrays and by-reference targets belong to the caller
    CTraceParameter(CTraceParameter&& other) noexcept;
    CTraceParameter(const CTraceParameter&) = delete;
    CTraceParameter& operator=(const CTraceParameter&) = delete;

    const std::string& GetName() const { return m_name; }
    TraceDirection GetDirection() const { return m_direction; }
    // The VARIANT type of a scalar record's value (VT_EMPTY for an array).
    VARTYPE GetType() const { return static_cast<VARTYPE>(m_value.vt & ~VT_BYREF); }
    // For writers that need other directions (no constructor gives InOut).
    void SetDirection(TraceDirection direction) { m_direction = direction; }

    // Name, Direction, then the value or array attributes of the open "Parameter" element.
    // E_UNEXPECTED for an unknown direction; an array's failure otherwise.
    HRESULT WriteAttributes(CTraceLog& log) const;
    // NumDims, DimSizes, DataType and, for one dimension with array tracing on, one "Element" child per element.
    static HRESULT WriteArrayValue(CTraceLog& log, SAFEARRAY* array);
    // "Value" and "DataType".
    static HRESULT WriteScalarValue(CTraceLog& log, const VARIANT& value);

private:
    void InitByReference(VARTYPE vt, void* target);

    std::string m_name;
    VARIANT m_value{};
    SAFEARRAY* m_inArray = nullptr;
    SAFEARRAY** m_outArray = nullptr;
    TraceDirection m_direction = TraceDirectionIn;
};
