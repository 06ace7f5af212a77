// Fuzz target: the dorvex_* functions and the typed attribute accessors called with hostile arguments on a session
// opened in the driver's simulation: every attribute id of the table, ids next to them and random ones; buffer sizes
// negative, 0, 1, small and huge, each string output given a buffer of exactly that size; VI_NULL outputs and
// strings; VI_NULL, unknown and closed session handles. Every call must return success, a warning, or an error that
// dorvex_error_message describes; the sanitizers judge crashes, leaks and writes past a buffer. No object may be left
// once the session is closed.
//
// Input: [call]* where a call is [handle selector] [function selector] [argument bytes...]; at most twelve calls.
#include "FuzzInput.h"

#include "c_api/include/dorvex.h"
#include "fakes/dorvexclass/DorvexClassObject.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Never opened: the session is simulated, and an input must not reach the network.
char kResource[] = "TCPIP0::127.0.0.1::9::SOCKET";
constexpr ViInt32 kFixedBufferSize = 256; // the size the fixed-buffer functions assume

constexpr ViAttr kAttributeIds[] = {
    IVI_ATTR_RANGE_CHECK,
    IVI_ATTR_QUERY_INSTRUMENT_STATUS,
    IVI_ATTR_CACHE,
    IVI_ATTR_SIMULATE,
    IVI_ATTR_RECORD_COERCIONS,
    IVI_ATTR_DRIVER_SETUP,
    IVI_ATTR_INTERCHANGE_CHECK,
    IVI_ATTR_SPECIFIC_DRIVER_PREFIX,
    IVI_ATTR_IO_RESOURCE_DESCRIPTOR,
    IVI_ATTR_LOGICAL_NAME,
    IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS,
    IVI_ATTR_GROUP_CAPABILITIES,
    IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION,
    IVI_ATTR_INSTRUMENT_MANUFACTURER,
    IVI_ATTR_INSTRUMENT_MODEL,
    IVI_ATTR_SPECIFIC_DRIVER_VENDOR,
    IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION,
    IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION,
    IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION,
    IVI_ATTR_SPECIFIC_DRIVER_REVISION,
    IVIDMM_ATTR_FUNCTION,
    IVIDMM_ATTR_RANGE,
    IVIDMM_ATTR_TRIGGER_SOURCE,
    IVIDMM_ATTR_TEMP_TRANSDUCER_TYPE,
    IVIDMM_ATTR_TEMP_RTD_ALPHA,
    IVIDMM_ATTR_TEMP_RTD_RES,
    IVIDMM_ATTR_TRIGGER_SLOPE,
    DORVEX_ATTR_IO_TIMEOUT,
    DORVEX_ATTR_PRIMARY_FUNCTION,
    DORVEX_ATTR_PRIMARY_RANGE,
    DORVEX_ATTR_SECONDARY_FUNCTION,
    DORVEX_ATTR_RANGE_DC_VOLTS,
    DORVEX_ATTR_RANGE_AC_VOLTS,
    DORVEX_ATTR_RANGE_DC_CURRENT,
    DORVEX_ATTR_RANGE_AC_CURRENT,
    DORVEX_ATTR_RANGE_2W_RESISTANCE,
    DORVEX_ATTR_RANGE_4W_RESISTANCE,
    DORVEX_ATTR_RANGE_FREQUENCY,
    DORVEX_ATTR_RANGE_CAPACITANCE,
    DORVEX_ATTR_SERIAL_NUMBER,
};

ViAttr HostileAttribute(CFuzzInput& in)
{
    const ViAttr id = kAttributeIds[in.Pick(std::size(kAttributeIds))];
    switch (in.Pick(4)) {
    case 0:
    case 1:
        return id;
    case 2:
        return id + static_cast<ViAttr>(in.Pick(7)) - 3;
    default:
        return static_cast<ViAttr>(in.Int32());
    }
}

ViReal64 HostileDouble(CFuzzInput& in)
{
    constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   0.0,
                                   -1.0,
                                   1e308,
                                   10.0,
                                   1000.0};
    const unsigned pick = in.Pick(12);
    return pick < std::size(kSpecial) ? kSpecial[pick] : in.Double();
}

ViInt32 HostileInt(CFuzzInput& in)
{
    return in.Flag() ? in.Int32() : static_cast<ViInt32>(in.Pick(8));
}

// An input string: VI_NULL, empty, text from the input or a megabyte. Owned until the call returns.
class HostileString {
public:
    explicit HostileString(CFuzzInput& in)
    {
        switch (in.Pick(5)) {
        case 0:
            m_null = true;
            break;
        case 1:
            break;
        case 2:
            m_text.assign(1 << 20, 'A');
            break;
        default:
            m_text = in.Text();
            break;
        }
    }
    ViConstString Get() const { return m_null ? nullptr : m_text.c_str(); }
    ViChar* Mutable() { return m_null ? nullptr : m_text.data(); }

private:
    std::string m_text;
    bool m_null = false;
};

// A string output: a size and a heap buffer of exactly that many characters (so an overrun is caught), or VI_NULL.
// A negative size tells the callee that the buffer is large enough; it gets a large one.
class StringOutput {
public:
    explicit StringOutput(CFuzzInput& in)
    {
        constexpr ViInt32 kSizes[] = {-1, std::numeric_limits<ViInt32>::min(), 0, 1, 2, 3, 5, 8, 16, 1 << 20};
        m_size = kSizes[in.Pick(std::size(kSizes))];
        if (m_size == 8)
            m_size = static_cast<ViInt32>(in.Pick(64));
        if (in.Pick(6) != 0) {
            const std::size_t room = m_size < 0 ? 1 << 16 : static_cast<std::size_t>(m_size);
            m_buffer = std::make_unique<ViChar[]>(room == 0 ? 1 : room);
            std::memset(m_buffer.get(), 'x', room == 0 ? 1 : room);
            m_room = room;
        }
    }
    // A fixed-size output of a function that takes no size.
    explicit StringOutput(CFuzzInput& in, ViInt32 fixed) : m_size(fixed)
    {
        if (in.Pick(6) != 0) {
            m_buffer = std::make_unique<ViChar[]>(static_cast<std::size_t>(fixed));
            m_room = static_cast<std::size_t>(fixed);
        }
    }
    ViInt32 Size() const { return m_size; }
    ViChar* Buffer() { return m_buffer.get(); }
    // A text written in full ends within the buffer.
    void CheckTerminated(ViStatus status) const
    {
        if (m_buffer && m_room > 0 && status == VI_SUCCESS && m_size != 0)
            FUZZ_CHECK(std::memchr(m_buffer.get(), '\0', m_room) != nullptr);
    }

private:
    ViInt32 m_size = 0;
    std::size_t m_room = 0;
    std::unique_ptr<ViChar[]> m_buffer;
};

// An output of type T, or VI_NULL.
template <class T>
class Output {
public:
    explicit Output(CFuzzInput& in) : m_null(in.Pick(6) == 0) {}
    T* Get() { return m_null ? nullptr : &m_value; }

private:
    T m_value{};
    bool m_null;
};

struct Sessions {
    ViSession open = VI_NULL;   // the input's session, VI_NULL once closed
    ViSession closed = VI_NULL; // a handle that was valid and is no longer
};

ViSession PickHandle(CFuzzInput& in, const Sessions& sessions)
{
    switch (in.Pick(10)) {
    case 0:
        return VI_NULL;
    case 1:
        return sessions.closed;
    case 2:
        return static_cast<ViSession>(in.Int32());
    default:
        return sessions.open != VI_NULL ? sessions.open : sessions.closed;
    }
}

ViStatus CallOne(CFuzzInput& in, Sessions& sessions, ViSession vi)
{
    const unsigned function = in.Pick(48);
    switch (function) {
    case 0: {
        Output<ViInt32> value(in);
        HostileString channel(in);
        return dorvex_GetAttributeViInt32(vi, channel.Get(), HostileAttribute(in), value.Get());
    }
    case 1: {
        Output<ViReal64> value(in);
        HostileString channel(in);
        return dorvex_GetAttributeViReal64(vi, channel.Get(), HostileAttribute(in), value.Get());
    }
    case 2: {
        Output<ViBoolean> value(in);
        HostileString channel(in);
        return dorvex_GetAttributeViBoolean(vi, channel.Get(), HostileAttribute(in), value.Get());
    }
    case 3: {
        Output<ViSession> value(in);
        HostileString channel(in);
        return dorvex_GetAttributeViSession(vi, channel.Get(), HostileAttribute(in), value.Get());
    }
    case 4:
    case 5: {
        StringOutput value(in);
        HostileString channel(in);
        const ViStatus status =
            dorvex_GetAttributeViString(vi, channel.Get(), HostileAttribute(in), value.Size(), value.Buffer());
        value.CheckTerminated(status);
        return status;
    }
    case 6: {
        HostileString channel(in);
        const ViAttr id = HostileAttribute(in);
        return dorvex_SetAttributeViInt32(vi, channel.Get(), id, HostileInt(in));
    }
    case 7: {
        HostileString channel(in);
        const ViAttr id = HostileAttribute(in);
        return dorvex_SetAttributeViReal64(vi, channel.Get(), id, HostileDouble(in));
    }
    case 8: {
        HostileString channel(in);
        const ViAttr id = HostileAttribute(in);
        return dorvex_SetAttributeViBoolean(vi, channel.Get(), id, static_cast<ViBoolean>(in.Byte()));
    }
    case 9: {
        HostileString channel(in);
        const ViAttr id = HostileAttribute(in);
        return dorvex_SetAttributeViSession(vi, channel.Get(), id, static_cast<ViSession>(in.Int32()));
    }
    case 10: {
        HostileString channel(in);
        const ViAttr id = HostileAttribute(in);
        HostileString value(in);
        return dorvex_SetAttributeViString(vi, channel.Get(), id, value.Get());
    }
    case 11: {
        Output<ViStatus> code(in);
        StringOutput text(in);
        const ViStatus status = dorvex_GetError(vi, code.Get(), text.Size(), text.Buffer());
        text.CheckTerminated(status);
        return status;
    }
    case 12: {
        StringOutput text(in, kFixedBufferSize);
        return dorvex_error_message(vi, in.Int32(), text.Buffer());
    }
    case 13:
        return dorvex_ClearError(vi);
    case 14: {
        Output<ViBoolean> has(in);
        return dorvex_LockSession(vi, has.Get());
    }
    case 15: {
        Output<ViBoolean> has(in);
        return dorvex_UnlockSession(vi, has.Get());
    }
    case 16:
        return dorvex_reset(vi);
    case 17:
        return dorvex_ResetWithDefaults(vi);
    case 18:
        return dorvex_Disable(vi);
    case 19: {
        Output<ViInt16> result(in);
        StringOutput message(in, kFixedBufferSize);
        return dorvex_self_test(vi, result.Get(), message.Buffer());
    }
    case 20: {
        Output<ViInt32> code(in);
        StringOutput message(in, kFixedBufferSize);
        return dorvex_error_query(vi, code.Get(), message.Buffer());
    }
    case 21: {
        StringOutput driver(in, kFixedBufferSize);
        StringOutput firmware(in, kFixedBufferSize);
        return dorvex_revision_query(vi, driver.Buffer(), firmware.Buffer());
    }
    case 22:
        return dorvex_InvalidateAllAttributes(vi);
    case 23:
        return dorvex_ClearInterchangeWarnings(vi);
    case 24:
        return dorvex_ResetInterchangeCheck(vi);
    case 25: {
        StringOutput text(in);
        const ViStatus status = dorvex_GetNextInterchangeWarning(vi, text.Size(), text.Buffer());
        text.CheckTerminated(status);
        return status;
    }
    case 26: {
        StringOutput text(in);
        const ViStatus status = dorvex_GetNextCoercionRecord(vi, text.Size(), text.Buffer());
        text.CheckTerminated(status);
        return status;
    }
    case 27: {
        const ViInt32 function = HostileInt(in);
        const ViReal64 range = HostileDouble(in);
        return dorvex_ConfigureMeasurement(vi, function, range, HostileDouble(in));
    }
    case 28: {
        const ViInt32 source = HostileInt(in);
        return dorvex_ConfigureTrigger(vi, source, HostileDouble(in));
    }
    case 29:
        return dorvex_ConfigureTriggerSlope(vi, HostileInt(in));
    case 30: {
        Output<ViReal64> reading(in);
        return dorvex_Read(vi, static_cast<ViInt32>(in.Pick(2000)) - 2, reading.Get());
    }
    case 31: {
        Output<ViBoolean> over(in);
        return dorvex_IsOverRange(vi, HostileDouble(in), over.Get());
    }
    case 32: {
        const ViInt32 function = HostileInt(in);
        return dorvex_Configure(vi, function, HostileDouble(in));
    }
    case 33: {
        const ViInt32 function = HostileInt(in);
        return dorvex_ConfigurePrimary(vi, function, HostileInt(in));
    }
    case 34: {
        const ViInt32 function = HostileInt(in);
        return dorvex_ConfigureSecondary(vi, function, HostileInt(in));
    }
    case 35: {
        Output<ViReal64> value(in);
        return dorvex_ReadSecondary(vi, value.Get());
    }
    case 36: {
        Output<ViReal64> value(in);
        return in.Flag() ? dorvex_MeasureVA(vi, value.Get()) : dorvex_MeasureWatts(vi, value.Get());
    }
    case 37: {
        const ViReal64 a = HostileDouble(in);
        return dorvex_ConfigureAXplusB(vi, a, HostileDouble(in));
    }
    case 38:
        return dorvex_ConfigureDB(vi, static_cast<ViInt16>(HostileInt(in)));
    case 39:
        return dorvex_ConfigureWatts(vi, HostileDouble(in));
    case 40: {
        const ViInt32 sensor = HostileInt(in);
        const ViInt32 units = HostileInt(in);
        return in.Flag() ? dorvex_ConfigureRTD_2W(vi, sensor, units) : dorvex_ConfigureRTD_4W(vi, sensor, units);
    }
    case 41:
        return dorvex_ReadingRate(vi, HostileInt(in));
    case 42: {
        Output<ViReal64> value(in);
        return dorvex_Read2(vi, HostileDouble(in), value.Get());
    }
    case 43: {
        // Sizes of raw reads and writes stay within the buffers: the count is the caller's promise.
        Output<ViInt64> count(in);
        const ViInt32 size = static_cast<ViInt32>(in.Pick(64));
        std::vector<ViByte> buffer(static_cast<std::size_t>(size));
        if (in.Flag())
            return dorvex_viRead(vi, size, size == 0 ? nullptr : buffer.data(), count.Get());
        const std::string text = in.Text();
        buffer.assign(text.begin(), text.end());
        return dorvex_viWrite(vi, static_cast<ViInt64>(buffer.size()), buffer.empty() ? nullptr : buffer.data(),
                              count.Get());
    }
    case 44: {
        switch (in.Pick(8)) {
        case 0:
            return dorvex_Continuity(vi);
        case 1:
            return dorvex_Diode(vi);
        case 2:
            return dorvex_Null(vi, static_cast<ViBoolean>(in.Byte()));
        case 3:
            return dorvex_CancelAXplusB(vi);
        case 4:
            return dorvex_CancelDB(vi);
        case 5:
            return dorvex_CancelVA(vi);
        case 6:
            return dorvex_ConfigureVA(vi);
        default:
            return dorvex_CancelWatts(vi);
        }
    }
    case 45: {
        // A second session in simulation, or hostile arguments that must not open one.
        const bool nullResource = in.Flag();
        Output<ViSession> opened(in);
        const ViStatus status = dorvex_InitWithOptions(nullResource ? nullptr : kResource, in.Flag(), in.Flag(),
                                                       "Simulate=true", opened.Get());
        if (status >= VI_SUCCESS && opened.Get() != nullptr && *opened.Get() != VI_NULL)
            FUZZ_CHECK(dorvex_close(*opened.Get()) == VI_SUCCESS);
        return status;
    }
    case 46: {
        const ViInt32 function = HostileInt(in);
        return dorvex_Configure2(vi, function, HostileDouble(in));
    }
    default: {
        const ViStatus status = dorvex_close(vi);
        if (vi == sessions.open && vi != VI_NULL && status == VI_SUCCESS) {
            sessions.closed = sessions.open;
            sessions.open = VI_NULL;
        }
        return status;
    }
    }
}

// An error must come with a text that says what it is: its own, or the one recorded for the session or the thread
// (an unmapped failure, for example, is described only there).
void CheckDescribed(ViSession vi, ViStatus status)
{
    if (status >= VI_SUCCESS)
        return;
    ViChar text[kFixedBufferSize] = "";
    FUZZ_CHECK(dorvex_error_message(VI_NULL, status, text) == VI_SUCCESS);
    if (text[0] != '\0')
        return;
    ViStatus code = VI_SUCCESS;
    if (dorvex_GetError(vi, &code, sizeof text, text) < VI_SUCCESS || text[0] == '\0')
        dorvex_GetError(VI_NULL, &code, sizeof text, text);
    if (text[0] == '\0')
        std::fprintf(stderr, "status 0x%08X has no text\n", static_cast<unsigned>(status));
    FUZZ_CHECK(text[0] != '\0');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static DorvexClassRegistration<> registration;
    CFuzzInput in(data, size);
    Sessions sessions;
    // A handle that was valid once: opened and closed before the input's own session.
    FUZZ_CHECK(dorvex_InitWithOptions(kResource, VI_FALSE, VI_FALSE, "Simulate=true", &sessions.closed) == VI_SUCCESS);
    FUZZ_CHECK(dorvex_close(sessions.closed) == VI_SUCCESS);
    FUZZ_CHECK(dorvex_InitWithOptions(kResource, VI_FALSE, VI_FALSE, "Simulate=true", &sessions.open) == VI_SUCCESS);
    for (int calls = 0; calls < 12 && !in.AtEnd(); ++calls) {
        const ViSession vi = PickHandle(in, sessions);
        CheckDescribed(vi, CallOne(in, sessions, vi));
    }
    if (sessions.open != VI_NULL)
        FUZZ_CHECK(dorvex_close(sessions.open) == VI_SUCCESS);
    dorvex_ClearError(VI_NULL);
    FUZZ_CHECK(DorvexObjects::Live() == 0);
    return 0;
}
