/*
 * Maps attribute identifiers to a type code, a getter and an optional setter, most of them
 * generated at compile time from COM property members. A lookup returns the entry, and the caller
 * must match its type code before calling a function through it, because values travel as void
 * pointers. Ordinary properties go through the session's driver; identity values can also be read
 * without a session. Two attributes have handwritten getters because their behaviour differs from
 * the templates. The table is built on first lookup and stays unchanged afterwards.
 */
#include "c_api/attributes/AttributeMap.h"

#include "c_api/bridge/MemberCall.h"
#include "c_api/include/dorvex.h"
#include "c_api/status/StatusMaps.h"
#include "com/interfaces/DorvexInterfaces.h"

#include <ivi/ivi.h>

#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {

constexpr const char* kNullValue = "Parameter AttributeValue is VI_NULL.";

// The one parameter of a property accessor.
template <class M>
struct AccessorOf;
// Matches only members that return HRESULT and take one parameter. A getter taking VARIANT_BOOL*
// gives that pointer as Param, and ComTypeOf strips it to VARIANT_BOOL; a setter taking
// VARIANT_BOOL has nothing to strip, so both arrive at the same type.
template <class I, class T>
struct AccessorOf<HRESULT (I::*)(T)> {
    using Param = T;
};
// The property's COM type, behind the pointer of a get.
template <auto Accessor>
using ComTypeOf = std::remove_pointer_t<typename AccessorOf<decltype(Accessor)>::Param>;

// The C type of a COM property type: enumerations and LONG are ViInt32.
template <class T>
using CTypeOf = std::conditional_t<std::is_same_v<T, VARIANT_BOOL>, ViBoolean,
                                   std::conditional_t<std::is_same_v<T, DOUBLE>, ViReal64, ViInt32>>;

// Must stay in step with CTypeOf: the code chosen here admits the accessor, and CTypeOf decides
// how many bytes are moved. DOUBLE gives kAttrTypeReal64 here and ViReal64 there. Any COM type not
// listed falls through to ViInt32 in both, so a new kind of property needs a branch in each.
template <class T>
constexpr ViInt32 TypeCodeOf()
{
    if constexpr (std::is_same_v<T, BSTR>)
        return kAttrTypeString;
    else if constexpr (std::is_same_v<T, VARIANT_BOOL>)
        return kAttrTypeBoolean;
    else if constexpr (std::is_same_v<T, DOUBLE>)
        return kAttrTypeReal64;
    else
        return kAttrTypeInt32;
}

// The unnamed channel parameter is ignored: these properties belong to the driver as a whole, but
// the signature must fit the table.
template <class Itf, auto Get>
ViStatus GetProperty(ViSession vi, ViConstString, ViInt32 bufferSize, void* value) noexcept
{
    using T = ComTypeOf<Get>;
    if constexpr (std::is_same_v<T, BSTR>)
        return CallWithString<Itf>(vi, Get, bufferSize, static_cast<ViChar*>(value));
    else
        return CallWithOutput<Itf>(vi, kNullValue, static_cast<CTypeOf<T>*>(value), Get);
}

// Suits numbers, enumerations and Booleans only. There is no string branch, and a BSTR setter
// would be treated as taking a ViInt32, so a writable string attribute needs a setter of its own.
template <class Itf, auto Put>
ViStatus SetProperty(ViSession vi, ViConstString, const void* value) noexcept
{
    using T = ComTypeOf<Put>;
    // No null test is needed for these types, because the exported setters pass the address of
    // their own by-value parameter.
    return CallInputs<Itf>(vi, Put, *static_cast<const CTypeOf<T>*>(value));
}

// The identity values fixed at construction: with VI_NULL they come from a temporary driver object, destroyed
// before the getter returns.
template <auto Get>
ViStatus GetIdentity(ViSession vi, ViConstString, ViInt32 bufferSize, void* value) noexcept
{
    using T = ComTypeOf<Get>;
    // Refused before any driver object is created. A string request with a null buffer goes on,
    // and CallStringOn receives the pointer together with bufferSize.
    if (!std::is_same_v<T, BSTR> && value == nullptr)
        return SetSessionError(vi, IVI_ERROR_NULL_POINTER, kNullValue);
    CComPtr<IUnknown> object;
    if (vi == VI_NULL) {
        const HRESULT hr = CreateDriverInstance(&object);
        // A success code without an object also counts as a failed creation, so the QueryInterface
        // below has something to call.
        if (FAILED(hr) || !object)
            return CreationFailure(vi, hr);
    } else if (const ViStatus status = GetSessionDriver(vi, &object); status != VI_SUCCESS) {
        return status;
    }
    CComPtr<IIviDriverIdentity> identity;
    // Clears error information left on this thread by an earlier call, so that it is not mistaken
    // for a result of the call that follows.
    ClearThreadErrorInfo();
    const ViStatus status =
        HResultToStatus(vi, object->QueryInterface(uuidof<IIviDriverIdentity>(), reinterpret_cast<void**>(&identity)));
    if (status != VI_SUCCESS)
        return status;
    if constexpr (std::is_same_v<T, BSTR>)
        return CallStringOn(vi, *identity.p, Get, bufferSize, static_cast<ViChar*>(value));
    else
        return CallOutputOn(vi, *identity.p, static_cast<CTypeOf<T>*>(value), Get);
}

// Unlike the other Boolean getters, this one calls the member before it looks at the value pointer; a null pointer
// after a clean read is the unmapped failure, recorded with the text that names the pointer.
ViStatus GetQueryInstrumentStatus(ViSession vi, ViConstString, ViInt32, void* value) noexcept
{
    CComPtr<IIviDriverOperation> operation;
    ViStatus status = GetSessionInterface(vi, &operation);
    if (status != VI_SUCCESS)
        return status;
    VARIANT_BOOL flag = VARIANT_FALSE;
    ClearThreadErrorInfo();
    status = HResultToStatus(vi, operation->get_QueryInstrumentStatus(&flag));
    // Negative statuses are errors and leave the caller's value untouched. Positive ones are
    // warnings: the value is still stored and the warning is returned after it.
    if (status < 0)
        return status;
    // VARIANT_TRUE is -1 while VI_TRUE is 1, so the flag is translated rather than copied.
    if (value != nullptr)
        *static_cast<ViBoolean*>(value) = flag ? VI_TRUE : VI_FALSE;
    // A warning takes precedence over a null pointer, which is reported only when the read gave
    // VI_SUCCESS.
    if (status != VI_SUCCESS)
        return status;
    return value != nullptr ? VI_SUCCESS : SetSessionError(vi, DORVEX_ERROR_UNMAPPED_HRESULT, kNullValue);
}

ViStatus GetPrefix(ViSession, ViConstString, ViInt32 bufferSize, void* value) noexcept
{
    // A constant that needs neither session nor driver object, so vi is not looked at.
    return CopyTextToBuffer("dorvex", static_cast<ViChar*>(value), bufferSize);
}

// A row: the type follows from the get member; no put member makes the attribute read-only.
template <class Itf, auto Get, auto Put = nullptr>
constexpr CIviCAttributeEntry Property()
{
    AttributeSetter set = nullptr;
    // The branch must be if constexpr: with no put member, SetProperty would be instantiated on
    // nullptr, for which AccessorOf has no definition.
    if constexpr (!std::is_null_pointer_v<decltype(Put)>)
        set = &SetProperty<Itf, Put>;
    // The type code comes from the get member alone, so the put member must take the same COM
    // type. For Cache, a VARIANT_BOOL getter yields kAttrTypeBoolean.
    return {TypeCodeOf<ComTypeOf<Get>>(), &GetProperty<Itf, Get>, set};
}

template <auto Get>
constexpr CIviCAttributeEntry Identity()
{
    return {TypeCodeOf<ComTypeOf<Get>>(), &GetIdentity<Get>, nullptr};
}

#define DORVEX_RW(I, name) Property<I, &I::get_##name, &I::put_##name>()
#define DORVEX_RO(I, name) Property<I, &I::get_##name>()
// Choosing this over DORVEX_RO decides what VI_NULL does: here a temporary driver supplies the
// value, while DORVEX_RO hands vi to the session call. The instrument's model, manufacturer and
// firmware revision therefore use DORVEX_RO although they sit on the same interface.
#define DORVEX_ID(name) Identity<&IIviDriverIdentity::get_##name>()

// In the order in which the table is filled.
const std::pair<ViAttr, CIviCAttributeEntry> kAttributes[] = {
    {IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION, DORVEX_ID(Description)},
    {IVI_ATTR_SPECIFIC_DRIVER_PREFIX, {kAttrTypeString, &GetPrefix, nullptr}},
    {IVI_ATTR_SPECIFIC_DRIVER_VENDOR, DORVEX_ID(Vendor)},
    {IVI_ATTR_SPECIFIC_DRIVER_REVISION, DORVEX_ID(Revision)},
    {IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, DORVEX_ID(SpecificationMajorVersion)},
    {IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION, DORVEX_ID(SpecificationMinorVersion)},
    {IVI_ATTR_RANGE_CHECK, DORVEX_RW(IIviDriverOperation, RangeCheck)},
    {IVI_ATTR_QUERY_INSTRUMENT_STATUS,
     {kAttrTypeBoolean, &GetQueryInstrumentStatus,
      &SetProperty<IIviDriverOperation, &IIviDriverOperation::put_QueryInstrumentStatus>}},
    {IVI_ATTR_CACHE, DORVEX_RW(IIviDriverOperation, Cache)},
    {IVI_ATTR_SIMULATE, DORVEX_RW(IIviDriverOperation, Simulate)},
    {IVI_ATTR_RECORD_COERCIONS, DORVEX_RW(IIviDriverOperation, RecordCoercions)},
    {IVI_ATTR_INTERCHANGE_CHECK, DORVEX_RW(IIviDriverOperation, InterchangeCheck)},
    {IVI_ATTR_LOGICAL_NAME, DORVEX_RO(IIviDriverOperation, LogicalName)},
    {IVI_ATTR_IO_RESOURCE_DESCRIPTOR, DORVEX_RO(IIviDriverOperation, IoResourceDescriptor)},
    {IVI_ATTR_DRIVER_SETUP, DORVEX_RO(IIviDriverOperation, DriverSetup)},
    {IVI_ATTR_GROUP_CAPABILITIES, DORVEX_ID(GroupCapabilities)},
    {IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS, DORVEX_ID(SupportedInstrumentModels)},
    {IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION, DORVEX_RO(IIviDriverIdentity, InstrumentFirmwareRevision)},
    {IVI_ATTR_INSTRUMENT_MANUFACTURER, DORVEX_RO(IIviDriverIdentity, InstrumentManufacturer)},
    {IVI_ATTR_INSTRUMENT_MODEL, DORVEX_RO(IIviDriverIdentity, InstrumentModel)},
    {IVIDMM_ATTR_FUNCTION, DORVEX_RW(IIviDmm, Function)},
    {IVIDMM_ATTR_RANGE, DORVEX_RW(IIviDmm, Range)},
    {IVIDMM_ATTR_TEMP_TRANSDUCER_TYPE, DORVEX_RW(IIviDmmTemperature, TransducerType)},
    {IVIDMM_ATTR_TEMP_RTD_ALPHA, DORVEX_RW(IIviDmmRTD, Alpha)},
    {IVIDMM_ATTR_TEMP_RTD_RES, DORVEX_RW(IIviDmmRTD, Resistance)},
    {IVIDMM_ATTR_TRIGGER_SLOPE, DORVEX_RW(IIviDmmTrigger, Slope)},
    {IVIDMM_ATTR_TRIGGER_SOURCE, DORVEX_RW(IIviDmmTrigger, Source)},
    {DORVEX_ATTR_IO_TIMEOUT, DORVEX_RO(IDorvexSystem, IOTimeout)},
    {DORVEX_ATTR_PRIMARY_FUNCTION, DORVEX_RW(IDorvex, PrimaryFunction)},
    {DORVEX_ATTR_PRIMARY_RANGE, DORVEX_RW(IDorvex, PrimaryRange)},
    {DORVEX_ATTR_SECONDARY_FUNCTION, DORVEX_RW(IDorvex, SecondaryFunction)},
    {DORVEX_ATTR_RANGE_DC_VOLTS, DORVEX_RW(IDorvex, RangeDCVolts)},
    {DORVEX_ATTR_RANGE_AC_VOLTS, DORVEX_RW(IDorvex, RangeACVolts)},
    {DORVEX_ATTR_RANGE_DC_CURRENT, DORVEX_RW(IDorvex, RangeDCCurrent)},
    {DORVEX_ATTR_RANGE_AC_CURRENT, DORVEX_RW(IDorvex, RangeACCurrent)},
    {DORVEX_ATTR_RANGE_2W_RESISTANCE, DORVEX_RW(IDorvex, Range2WResistance)},
    {DORVEX_ATTR_RANGE_4W_RESISTANCE, DORVEX_RW(IDorvex, Range4WResistance)},
    {DORVEX_ATTR_RANGE_FREQUENCY, DORVEX_RW(IDorvex, RangeFrequency)},
    {DORVEX_ATTR_RANGE_CAPACITANCE, DORVEX_RW(IDorvex, RangeCapacitance)},
    {DORVEX_ATTR_SERIAL_NUMBER, DORVEX_RO(IDorvexSystem, SerialNumber)},
};
// Counts rows, not distinct identifiers: if two rows share an identifier, the map keeps the first
// and drops the other, and this check still passes.
static_assert(std::size(kAttributes) == 40, "dorvex.h names 40 attributes: with one added or removed, update this count");

#undef DORVEX_RW
#undef DORVEX_RO
#undef DORVEX_ID

const std::unordered_map<ViAttr, CIviCAttributeEntry>& AttributeTable()
{
    // Initialisation of a local static is thread-safe, so concurrent first lookups build one
    // table. If it throws, the static stays uninitialised and the next lookup tries again.
    static const std::unordered_map<ViAttr, CIviCAttributeEntry> table(std::begin(kAttributes), std::end(kAttributes));
    return table;
}

} // namespace

const CIviCAttributeEntry* CIviCAttributeMap::Find(ViAttr id)
{
    const auto& table = AttributeTable();
    const auto it = table.find(id);
    // The pointer stays valid while the table exists, since no entry is added or removed after
    // construction.
    return it == table.end() ? nullptr : &it->second;
}

ViStatus CIviCAttributeMap::ReportError(ViSession vi, ViStatus status) noexcept
{
    // Recording the message may run out of memory; the caller then still receives the original
    // status, and only the recorded text is lost.
    try {
        return SetSessionError(vi, status, GetStatusMessage(status));
    } catch (const std::bad_alloc&) {
        return status;
    }
}
