/*
 * Translates driver HRESULTs to IVI-C statuses and statuses to texts, with one constant table of
 * rows as the source of both lookups. Each lookup has its own hash map, filled from the rows the
 * first time it is needed. An I/O timeout, for example, goes from the HRESULT of MSG_IO_TIMEOUT to
 * DORVEX_ERROR_IO_TIMEOUT in the first map, and from there to "I/O timeout error." in the second.
 * Building a map allocates, so the first call of a lookup can throw std::bad_alloc, which noexcept
 * callers have to catch.
 */
#include "c_api/status/StatusMaps.h"

#include "c_api/status/DorvexStatus.h"
#include "com/errors/MessageTable.h"

#include <ivicshared/ivisession.h>

#include <array>
#include <unordered_map>

namespace {

// One row serves both maps: messageId and status feed HResultStatusMap, status and text feed
// StatusMessageMap. A row with messageId 0, such as IVI_ERROR_INVALID_SESSION_HANDLE, therefore
// has a text but is never the outcome of an HRESULT lookup.
struct CStatusRow {
    ViStatus status;
    ULONG messageId; // the message whose HRESULT maps to the status; 0 when none does
    // Views a string literal, so it stays valid for the life of the program. Placeholders such as
    // '%1' are not filled in here; GetStatusMessage hands them out as they stand.
    std::string_view text;
};

// The texts are the C layer's own and differ in places from the message table's.
constexpr std::array<CStatusRow, 56> kStatusRows{{
    {VI_SUCCESS, MSG_SUCCESS, "Success."},
    {IVI_ERROR_CANNOT_RECOVER, MSG_UNRECOVERABLE_FAILURE, "Failure cannot recover."},
    {IVI_ERROR_INSTRUMENT_STATUS, MSG_INSTRUMENT_ERROR,
     "Instrument error detected.  Use ErrorQuery() to determine the error(s)."},
    {IVI_ERROR_CANNOT_OPEN_FILE, MSG_CANNOT_OPEN_FILE, "Cannot open file."},
    {IVI_ERROR_READING_FILE, MSG_ERROR_READING_FILE, "Error reading file."},
    {IVI_ERROR_WRITING_FILE, MSG_ERROR_WRITING_FILE, "Error writing file."},
    {IVI_ERROR_INVALID_PATHNAME, MSG_INVALID_PATH_NAME, "The pathname is invalid."},
    {IVI_ERROR_INVALID_ATTRIBUTE, 0, "Attribute ID not recognized."},
    {IVI_ERROR_IVI_ATTR_NOT_WRITABLE, 0, "Attribute is read-only."},
    {IVI_ERROR_IVI_ATTR_NOT_READABLE, 0, "Attribute is write-only."},
    {IVI_ERROR_INVALID_VALUE, MSG_INVALID_VALUE, "Invalid value '%1' for method '%2', parameter '%3'."},
    {IVI_ERROR_FUNCTION_NOT_SUPPORTED, MSG_METHOD_NOT_SUPPORTED,
     "Does not support this class-compliant feature: method '%1'"},
    {IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED, MSG_PROPERTY_NOT_SUPPORTED,
     "Does not support this class-compliant feature: property '%1'."},
    {IVI_ERROR_VALUE_NOT_SUPPORTED, MSG_ENUM_NOT_SUPPORTED,
     "Does not support this class-compliant feature:  Enumeration value '%1' passed as the value for parameter "
     "'%2' in method '%3'."},
    {IVI_ERROR_TYPES_DO_NOT_MATCH, 0, "Wrong attribute accessor invoked for attribute type."},
    {IVI_ERROR_NOT_INITIALIZED, MSG_NOT_INITIALIZED, "A connection to the instrument has not been established."},
    {IVI_ERROR_UNKNOWN_CHANNEL_NAME, MSG_UNKNOWN_CHANNEL_NAME, "Unknown channel name."},
    {IVI_ERROR_TOO_MANY_OPEN_FILES, MSG_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {IVI_ERROR_CHANNEL_NAME_REQUIRED, MSG_CHANNEL_NAME_REQUIRED, "A channel name is required."},
    {IVI_ERROR_MISSING_OPTION_NAME, MSG_MISSING_OPTION_NAME, "The option string is missing an option name."},
    {IVI_ERROR_MISSING_OPTION_VALUE, MSG_MISSING_OPTION_VALUE, "The option string is missing an option value."},
    {IVI_ERROR_BAD_OPTION_NAME, MSG_UNKNOWN_OPTION_NAME, "The '%1' name in the option string is unknown."},
    {IVI_ERROR_BAD_OPTION_VALUE, MSG_UNKNOWN_OPTION_VALUE, "The '%1' value in the option string is unknown."},
    {IVI_ERROR_OUT_OF_MEMORY, MSG_OUT_OF_MEMORY, "Could not allocate necessary memory."},
    {IVI_ERROR_OPERATION_PENDING, MSG_OPERATION_IN_PROGRESS, "Operation in progress."},
    {IVI_ERROR_NULL_POINTER, MSG_NULL_POINTER, "Null pointer passed for method '%1', parameter '%2'."},
    {IVI_ERROR_UNEXPECTED_RESPONSE, MSG_UNEXPECTED_RESPONSE, "Unexpected response from instrument."},
    {IVI_ERROR_FILE_NOT_FOUND, MSG_FILE_NOT_FOUND, "File not found."},
    {IVI_ERROR_INVALID_FILE_FORMAT, MSG_INVALID_FILE_FORMAT, "Invalid file format."},
    {IVI_ERROR_STATUS_NOT_AVAILABLE, MSG_STATUS_NOT_AVAILABLE, "The instrument status is not available."},
    {IVI_ERROR_ID_QUERY_FAILED, MSG_ID_QUERY_FAILED, "Instrument ID query failed."},
    {IVI_ERROR_RESET_FAILED, MSG_RESET_FAILED, "Instrument reset failed."},
    {IVI_ERROR_RESOURCE_UNKNOWN, MSG_UNKNOWN_RESOURCE, "Unknown resource."},
    {IVI_ERROR_ALREADY_INITIALIZED, MSG_ALREADY_INITIALIZED, "The driver is already initialized."},
    {IVI_ERROR_CANNOT_CHANGE_SIMULATION_STATE, MSG_CANNOT_CHANGE_SIMULATION, "The simulation state cannot be changed."},
    {IVI_ERROR_INVALID_NUMBER_OF_LEVELS_IN_SELECTOR, MSG_INVALID_NUMBER_OF_LEVELS,
     "The number of levels in the selector is not valid for the '%1' repeated capability."},
    {IVI_ERROR_INVALID_RANGE_IN_SELECTOR, MSG_INVALID_RANGE_IN_SELECTOR,
     "The range '%1' is not valid for the repeated capability '%2'."},
    {IVI_ERROR_UNKNOWN_NAME_IN_SELECTOR, MSG_UNKNOWN_NAME_IN_SELECTOR, "Unknown name in selector."},
    {IVI_ERROR_BADLY_FORMED_SELECTOR, MSG_BADLY_FORMED_SELECTOR, "The repeated capability selector is badly-formed."},
    {IVI_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER, MSG_UNKNOWN_PHYSICAL_SELECTOR,
     "Unknown physical repeated capability selector."},
    {IVI_ERROR_INVALID_SESSION_HANDLE, 0, "Invalid session handle."},
    // dorvex_UnlockSession passes the session lock's own status through; it records no text of its own.
    {IVISESSION_ERROR_LOCK_NOT_HELD, 0, "The calling thread does not hold the session lock."},
    {IVIDMM_ERROR_TRIGGER_NOT_SOFTWARE, MSG_TRIGGER_NOT_SOFTWARE, "The trigger source is not set to software trigger."},
    {IVIDMM_ERROR_MAX_TIME_EXCEEDED, MSG_MAX_TIME_EXCEEDED, "Max time exceeded."},
    {DORVEX_ERROR_IO_GENERAL, MSG_IO_GENERAL, "I/O error."},
    {DORVEX_ERROR_IO_TIMEOUT, MSG_IO_TIMEOUT, "I/O timeout error."},
    {DORVEX_ERROR_MODEL_NOT_SUPPORTED, MSG_MODEL_NOT_SUPPORTED, "Instrument model does not support this feature."},
    {IVI_WARN_NSUP_ID_QUERY, MSG_ID_QUERY_NOT_SUPPORTED, "ID Query is not supported by this instrument."},
    {IVI_WARN_NSUP_RESET, MSG_RESET_NOT_SUPPORTED, "Reset is not supported by this instrument."},
    {IVI_WARN_NSUP_SELF_TEST, MSG_SELF_TEST_NOT_SUPPORTED, "Self test is not supported by this instrument."},
    {IVI_WARN_NSUP_ERROR_QUERY, MSG_ERROR_QUERY_NOT_SUPPORTED, "Error query is not supported by this instrument."},
    {IVI_WARN_NSUP_REV_QUERY, MSG_REVISION_QUERY_NOT_SUPPORTED,
     "Firmware revision query is not supported by this instrument."},
    {IVIDMM_WARN_OVER_RANGE, MSG_OVER_RANGE, "Over Range"},
    {DORVEX_WARN_NO_SECONDARY_FUNCTION_SELECTED, MSG_NO_SECONDARY_FUNCTION, "No Secondary Reading Function Selected"},
    {DORVEX_WARN_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT, MSG_DB_MODE_REQUIRES_VOLTS_AC, ""},
    {DORVEX_WARN_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT, MSG_DB_MODE_REQUIRES_VOLTS_AC_OR_DC, ""},
}};

// The HRESULTs come from the message table itself, so the two cannot drift apart.
const std::unordered_map<HRESULT, ViStatus>& HResultStatusMap()
{
    // Initialization of a local static is thread-safe, so concurrent first callers wait for one
    // build and later reads need no lock. If the build throws, the static stays uninitialized and
    // the next call tries again.
    static const auto map = [] {
        std::unordered_map<HRESULT, ViStatus> m;
        // A nonzero messageId must exist in the message table, because the result of FindMessage
        // is dereferenced directly. emplace keeps the first entry for a key, so if two rows shared
        // an HRESULT, the earlier row would decide the status.
        for (const auto& row : kStatusRows)
            if (row.messageId != 0)
                m.emplace(FindMessage(row.messageId)->hresult, row.status);
        return m;
    }();
    return map;
}

// Keyed by status alone, so it also covers the rows that no HRESULT maps to.
const std::unordered_map<ViStatus, std::string_view>& StatusMessageMap()
{
    // Built separately from the HRESULT map, so asking for a text needs no access to the message
    // table.
    static const auto map = [] {
        std::unordered_map<ViStatus, std::string_view> m;
        // Every row goes in, whatever its messageId. A status listed twice would keep the text of
        // its earlier row.
        for (const auto& row : kStatusRows)
            m.emplace(row.status, row.text);
        return m;
    }();
    return map;
}

} // namespace

// Leaves status untouched on a miss. HResultToStatus relies on this: it presets
// DORVEX_ERROR_UNMAPPED_HRESULT and uses that value when the lookup returns false or throws.
bool FindHResultStatus(HRESULT hr, ViStatus& status)
{
    const auto& map = HResultStatusMap();
    const auto it = map.find(hr);
    if (it == map.end())
        return false;
    status = it->second;
    return true;
}

// Has no effect on the thread's error information or the session, unlike HResultToStatus. That
// function applies the same fallback through its own call of FindHResultStatus, so a change to the
// rule has to be made in both places.
ViStatus MapHResult(HRESULT hr)
{
    ViStatus status = VI_SUCCESS;
    // Answering S_OK first means that a successful result never builds the map and so cannot fail
    // on allocation.
    if (hr == S_OK)
        return VI_SUCCESS;
    // The comparison above is with S_OK, not a SUCCEEDED test, so success codes such as S_FALSE
    // get here and need a row of their own to avoid the unmapped status.
    return FindHResultStatus(hr, status) ? status : DORVEX_ERROR_UNMAPPED_HRESULT;
}

// The returned view points at the table's literal, not at a temporary, so callers may keep it
// without copying.
std::string_view GetStatusMessage(ViStatus status)
{
    const auto& map = StatusMessageMap();
    const auto it = map.find(status);
    // An unknown status gives an empty view instead of an error, so the caller needs no separate
    // failure path.
    return it == map.end() ? std::string_view{} : it->second;
}
