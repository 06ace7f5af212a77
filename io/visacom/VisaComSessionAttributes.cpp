// The I/O protocol, typed VISA attributes, the trigger, the last status and the code tables' use by the session.
#include "io/visacom/VisaComSession.h"

#include <string>

#include <comlib/comlib.h>

#include "contracts/IErrorReporter.h"
#include "io/visacom/VisaCodeTables.h"

namespace {

// How each value form travels to VISA-COM: text as VT_BSTR, every number and the Boolean as a 32-bit VT_I4 with
// the same bits (zero-extended where narrower), 64 bits as VT_I8.
HRESULT ToVariant(const std::string& value, VARIANT& v)
{
    // The type is set even when the allocation fails: a VT_BSTR holding null is a valid empty
    // string to VariantClear, so the caller can clear the variant on either path.
    v.bstrVal = SysAllocStringFromNarrow(value);
    v.vt = VT_BSTR;
    return v.bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
}
HRESULT ToVariant(bool value, VARIANT& v)
{
    v.vt = VT_I4;
    v.lVal = value ? 1 : 0;
    return S_OK;
}
HRESULT ToVariant(ULONGLONG value, VARIANT& v)
{
    v.vt = VT_I8;
    // Values from 2^63 up travel as negative numbers with the same bits: 0xFFFFFFFFFFFFFFFF goes
    // out as -1.
    v.llVal = static_cast<LONGLONG>(value);
    return S_OK;
}
HRESULT ToVariant(ULONG value, VARIANT& v)
{
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(value);
    return S_OK;
}
HRESULT ToVariant(USHORT value, VARIANT& v)
{
    // Widening through ULONG keeps the number positive: 0xFFFF arrives as 65535, not as -1.
    return ToVariant(static_cast<ULONG>(value), v);
}
HRESULT ToVariant(BYTE value, VARIANT& v)
{
    return ToVariant(static_cast<ULONG>(value), v);
}

// The VARIANT type each read form converts to, the name its failure text uses, and how the value is taken out.
template <class T>
struct AttributeForm;
template <>
struct AttributeForm<bool> {
    static constexpr VARTYPE vt = VT_BOOL;
    static constexpr const char* name = "boolean";
    static bool From(const VARIANT& v) { return v.boolVal != VARIANT_FALSE; }
};
template <>
struct AttributeForm<ULONGLONG> {
    static constexpr VARTYPE vt = VT_UI8;
    static constexpr const char* name = "UINT64";
    static ULONGLONG From(const VARIANT& v) { return v.ullVal; }
};
template <>
struct AttributeForm<ULONG> {
    static constexpr VARTYPE vt = VT_UI4;
    static constexpr const char* name = "UINT32";
    static ULONG From(const VARIANT& v) { return v.ulVal; }
};
template <>
struct AttributeForm<USHORT> {
    static constexpr VARTYPE vt = VT_UI2;
    static constexpr const char* name = "UINT16";
    static USHORT From(const VARIANT& v) { return v.uiVal; }
};
// The target type also sets the range: an attribute holding 300 does not fit VT_UI1, so
// VariantChangeType fails and the caller gets the conversion error, not a value cut to 44.
template <>
struct AttributeForm<BYTE> {
    static constexpr VARTYPE vt = VT_UI1;
    static constexpr const char* name = "UINT8";
    static BYTE From(const VARIANT& v) { return v.bVal; }
};

} // namespace

HRESULT CVisaComSession::ReportIo(const std::string& text)
{
    IErrorReporter* reporter = Reporter();
    return reporter != nullptr ? reporter->ReportIoError(text) : E_FAIL;
}

// Writes `visa` only when the table knows the code; after a refusal the caller must return the
// reported status and not use it.
HRESULT CVisaComSession::Translate(const VisaCodeTable& table, LONG code, LONG& visa)
{
    std::optional<LONG> value = table.ToVisa(code);
    if (!value) {
        return ReportIo(table.refusal);
    }
    visa = *value;
    return S_OK;
}

// ---- I/O protocol ----

HRESULT CVisaComSession::SetProtocol(LONG protocol)
{
    LONG visa = 0;
    // The code is translated before the connection is looked at, so an unknown code on a closed
    // session gets the table's refusal, not the not-connected report.
    HRESULT hr = Translate(kVisaIoProtocols, protocol, visa);
    if (FAILED(hr)) {
        return hr;
    }
    return m_message ? m_message->put_IOProtocol(static_cast<IOProtocol>(visa)) : NotOpen();
}

HRESULT CVisaComSession::GetProtocol(LONG* protocol)
{
    if (protocol == nullptr) {
        return ReportNull("GetProtocol", "peProtocol");
    }
    if (!m_message) {
        return NotOpen();
    }
    IOProtocol visa = P_NORMAL;
    HRESULT hr = m_message->get_IOProtocol(&visa);
    if (FAILED(hr)) {
        return hr;
    }
    // The way back can fail too: a VISA value without a code in the table is reported as an I/O
    // error, and the caller's variable keeps its old value.
    std::optional<LONG> code = kVisaIoProtocols.ToCode(visa);
    if (!code) {
        return ReportIo(kVisaIoProtocols.refusal);
    }
    *protocol = *code;
    return hr;
}

// ---- attributes ----

template <class T>
HRESULT CVisaComSession::SetAttributeAs(ULONG id, T value)
{
    if (!m_visaSession) {
        return NotOpen();
    }
    VARIANT v;
    // Needed before ToVariant, which may fail; the VariantClear below runs on that path as well
    // and must find a valid variant.
    VariantInit(&v);
    HRESULT hr = ToVariant(value, v);
    if (SUCCEEDED(hr)) {
        // The cast keeps the ID's bits, so an ID from 0x80000000 up is passed as a negative LONG.
        hr = m_visaSession->SetAttribute(static_cast<LONG>(id), v);
    }
    // An input variant stays the caller's under COM rules, so the string allocated for the text
    // form is freed here, whether or not the call succeeded.
    VariantClear(&v);
    return hr;
}

// Text has to arrive as a std::string. A const char* would prefer the built-in conversion to bool
// over the one to std::string, which is why the class deletes that overload.
HRESULT CVisaComSession::SetAttribute(ULONG id, const std::string& value)
{
    return SetAttributeAs(id, value);
}
HRESULT CVisaComSession::SetAttribute(ULONG id, bool value)
{
    return SetAttributeAs(id, value);
}
HRESULT CVisaComSession::SetAttribute(ULONG id, ULONGLONG value)
{
    return SetAttributeAs(id, value);
}
HRESULT CVisaComSession::SetAttribute(ULONG id, ULONG value)
{
    return SetAttributeAs(id, value);
}
HRESULT CVisaComSession::SetAttribute(ULONG id, USHORT value)
{
    return SetAttributeAs(id, value);
}
HRESULT CVisaComSession::SetAttribute(ULONG id, BYTE value)
{
    return SetAttributeAs(id, value);
}

// `converted` must be initialized by the caller, because VariantChangeType clears its destination
// before writing. The caller also clears it afterwards, on failure too.
HRESULT CVisaComSession::GetVariantAttribute(ULONG id, VARTYPE type, const char* typeName, VARIANT& converted)
{
    if (!m_visaSession) {
        return NotOpen();
    }
    VARIANT raw;
    VariantInit(&raw);
    HRESULT hr = m_visaSession->GetAttribute(static_cast<LONG>(id), &raw);
    // A failed read keeps VISA-COM's own status; only a value that was read but does not convert
    // becomes the I/O error. The ID in that text is a signed decimal, so 0xFFFFFFFF shows as -1.
    if (SUCCEEDED(hr) && FAILED(VariantChangeType(&converted, &raw, 0, type))) {
        hr = ReportIo("GetAttribute could not convert attribute with ID " + std::to_string(static_cast<LONG>(id)) +
                      " to a " + typeName + " value.");
    }
    VariantClear(&raw);
    return hr;
}

template <class T>
HRESULT CVisaComSession::GetAttributeAs(ULONG id, T* value, const char* parameter)
{
    // A null pointer is reported ahead of a closed session, and nothing is read for it. On any
    // later failure `*value` stays as it was.
    if (value == nullptr) {
        return ReportNull("GetAttribute", parameter);
    }
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = GetVariantAttribute(id, AttributeForm<T>::vt, AttributeForm<T>::name, converted);
    if (SUCCEEDED(hr)) {
        *value = AttributeForm<T>::From(converted);
    }
    VariantClear(&converted);
    return hr;
}

HRESULT CVisaComSession::GetAttribute(ULONG id, std::string& value)
{
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = GetVariantAttribute(id, VT_BSTR, "string", converted);
    if (SUCCEEDED(hr)) {
        value.clear();
        // The text is copied out before VariantClear frees the BSTR it comes from.
        value = NarrowFromBstr(converted.bstrVal);
    }
    VariantClear(&converted);
    return hr;
}

HRESULT CVisaComSession::GetAttribute(ULONG id, bool* value)
{
    return GetAttributeAs(id, value, "pbValue");
}
HRESULT CVisaComSession::GetAttribute(ULONG id, ULONGLONG* value)
{
    return GetAttributeAs(id, value, "pullValue");
}
HRESULT CVisaComSession::GetAttribute(ULONG id, ULONG* value)
{
    return GetAttributeAs(id, value, "pulValue");
}
HRESULT CVisaComSession::GetAttribute(ULONG id, USHORT* value)
{
    return GetAttributeAs(id, value, "pusValue");
}
HRESULT CVisaComSession::GetAttribute(ULONG id, BYTE* value)
{
    return GetAttributeAs(id, value, "puchValue");
}

// ---- trigger and last status ----

HRESULT CVisaComSession::AssertTrigger(LONG protocol)
{
    LONG visa = 0;
    // As with SetProtocol, a refused code never reaches the message interface.
    HRESULT hr = Translate(kVisaTriggerProtocols, protocol, visa);
    if (FAILED(hr)) {
        return hr;
    }
    return m_message ? m_message->AssertTrigger(static_cast<TriggerProtocol>(visa)) : NotOpen();
}

HRESULT CVisaComSession::GetLastStatus(HRESULT* status)
{
    if (status == nullptr) {
        return ReportNull("GetLastStatus", "pStatus");
    }
    // Two statuses are in play: the return value tells whether the property could be read, while
    // `*status` receives the one VISA-COM holds. A failure code in `*status` can therefore come
    // with a successful return.
    return m_visaSession ? m_visaSession->get_LastStatus(status) : NotOpen();
}
