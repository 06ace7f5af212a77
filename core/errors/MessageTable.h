#pragma once
// The driver's message table: fifty texts, each with the HRESULT that a report
// of it returns and its help context.

#include <comrt/com.h>

#include <string_view>

// Message identifiers, named after the reporter operations that use them.
enum DorvexMessageId : ULONG {
    MSG_SUCCESS = 1,
    MSG_UNRECOVERABLE_FAILURE = 2,
    MSG_INSTRUMENT_ERROR = 3,
    MSG_CANNOT_OPEN_FILE = 4,
    MSG_ERROR_READING_FILE = 5,
    MSG_ERROR_WRITING_FILE = 6,
    MSG_INVALID_PATH_NAME = 7,
    MSG_INVALID_VALUE = 8,
    MSG_METHOD_NOT_SUPPORTED = 9,
    MSG_PROPERTY_NOT_SUPPORTED = 10,
    MSG_ENUM_NOT_SUPPORTED = 11,
    MSG_NOT_INITIALIZED = 12,
    MSG_UNKNOWN_CHANNEL_NAME = 13,
    MSG_TOO_MANY_OPEN_FILES = 14,
    MSG_CHANNEL_NAME_REQUIRED = 15,
    MSG_MISSING_OPTION_NAME = 16,
    MSG_MISSING_OPTION_VALUE = 17,
    MSG_UNKNOWN_OPTION_NAME = 18,
    MSG_UNKNOWN_OPTION_VALUE = 19,
    MSG_OUT_OF_MEMORY = 20,
    MSG_OPERATION_IN_PROGRESS = 21,
    MSG_NULL_POINTER = 22,
    MSG_UNEXPECTED_RESPONSE = 23,
    MSG_FILE_NOT_FOUND = 24,
    MSG_INVALID_FILE_FORMAT = 25,
    MSG_STATUS_NOT_AVAILABLE = 26,
    MSG_ID_QUERY_FAILED = 27,
    MSG_RESET_FAILED = 28,
    MSG_UNKNOWN_RESOURCE = 29,
    MSG_ALREADY_INITIALIZED = 30,
    MSG_CANNOT_CHANGE_SIMULATION = 31,
    MSG_INVALID_NUMBER_OF_LEVELS = 32,
    MSG_INVALID_RANGE_IN_SELECTOR = 33,
    MSG_UNKNOWN_NAME_IN_SELECTOR = 34,
    MSG_BADLY_FORMED_SELECTOR = 35,
    MSG_UNKNOWN_PHYSICAL_SELECTOR = 36,
    MSG_ID_QUERY_NOT_SUPPORTED = 37,
    MSG_RESET_NOT_SUPPORTED = 38,
    MSG_SELF_TEST_NOT_SUPPORTED = 39,
    MSG_ERROR_QUERY_NOT_SUPPORTED = 40,
    MSG_REVISION_QUERY_NOT_SUPPORTED = 41,
    MSG_IO_GENERAL = 42,
    MSG_IO_TIMEOUT = 43,
    MSG_MODEL_NOT_SUPPORTED = 44,
    MSG_NO_SECONDARY_FUNCTION = 45,
    MSG_DB_MODE_REQUIRES_VOLTS_AC = 46,
    MSG_DB_MODE_REQUIRES_VOLTS_AC_OR_DC = 47,
    MSG_TRIGGER_NOT_SOFTWARE = 48,
    MSG_MAX_TIME_EXCEEDED = 49,
    MSG_OVER_RANGE = 50,
};

struct CMessageTableEntry {
    ULONG id;
    std::string_view text; // as stored: prefix, inserts %1..%3, closing CR LF
    HRESULT hresult;
    DWORD helpContext;
};

inline constexpr ULONG kFirstMessageId = 1;
inline constexpr ULONG kLastMessageId = 50;
inline constexpr const char* kDorvexHelpFile = "Dorvex.chm";

// The entry of id, or null when the table has none.
const CMessageTableEntry* FindMessage(ULONG id);
