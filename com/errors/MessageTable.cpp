/*
 * Turns a message id into its text, HRESULT and help context. The table is built at compile time
 * and a static check ties each row's position to its id, so the lookup is a range test and one
 * index, with no search, start-up order or locking to consider. The codes are not all failures:
 * rows 1, 37 to 41, 45 to 47 and 50 have the top bit clear and count as success. Rows 34 and 37
 * differ in that bit alone, 0x80047065 against 0x00047065.
 */
#include "com/errors/MessageTable.h"

#include "com/identity/DorvexErrorCodes.h"

#include <array>

namespace {

// Rows 42 to 50 carry this value; rows 1 to 41 carry 0.
constexpr DWORD kDriverHelp = 3; // help context of the driver and class codes

// Stored as the message-table resource holds them: prefix and closing line break included.
constexpr std::array<CMessageTableEntry, kLastMessageId> kMessages{{
    {1, "Dorvex: Success.\r\n", S_OK, 0},
    {2, "Dorvex: Unrecoverable failure.\r\n", COMRT_HR(0x80047000), 0},
    {3, "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).\r\n", COMRT_HR(0x80047001), 0},
    {4, "Dorvex: Cannot open file.\r\n", COMRT_HR(0x80047002), 0},
    {5, "Dorvex: Error reading file.\r\n", COMRT_HR(0x80047003), 0},
    {6, "Dorvex: Error writing file.\r\n", COMRT_HR(0x80047004), 0},
    {7, "Dorvex: The path name is invalid.\r\n", COMRT_HR(0x8004700B), 0},
    {8, "Dorvex: Invalid value '%1' for method '%2', parameter '%3'.\r\n", COMRT_HR(0x80047010), 0},
    {9, "Dorvex: Does not support this class-compliant feature: method '%1'.\r\n", COMRT_HR(0x80047011), 0},
    {10, "Dorvex: Does not support this class-compliant feature: property '%1'.\r\n", COMRT_HR(0x80047012), 0},
    {11,
     "Dorvex: Does not support this class-compliant feature: Enumeration value '%1' passed as the value for "
     "parameter '%2' in method '%3'.\r\n",
     COMRT_HR(0x80047013), 0},
    {12, "Dorvex: A connection to the instrument has not been established.\r\n", COMRT_HR(0x8004701D), 0},
    {13, "Dorvex: Unknown channel name.\r\n", COMRT_HR(0x80047020), 0},
    {14, "Dorvex: Too many files are opened.\r\n", COMRT_HR(0x80047023), 0},
    {15, "Dorvex: A channel name is required.\r\n", COMRT_HR(0x80047044), 0},
    {16, "Dorvex: The option string is missing an option name.\r\n", COMRT_HR(0x80047049), 0},
    {17, "Dorvex: The option string is missing an option value.\r\n", COMRT_HR(0x8004704A), 0},
    {18, "Dorvex: The '%1' name in the option string is unknown.\r\n", COMRT_HR(0x8004704B), 0},
    {19, "Dorvex: The '%1' value in the option string is unknown.\r\n", COMRT_HR(0x8004704C), 0},
    {20, "Dorvex: Could not allocate necessary memory.\r\n", COMRT_HR(0x80047056), 0},
    {21, "Dorvex: Operation in progress.\r\n", COMRT_HR(0x80047057), 0},
    {22, "Dorvex: Null pointer passed for method '%1', parameter '%2'.\r\n", COMRT_HR(0x80047058), 0},
    {23, "Dorvex: Unexpected response from the instrument.\r\n", COMRT_HR(0x80047059), 0},
    {24, "Dorvex: File not found.\r\n", COMRT_HR(0x8004705B), 0},
    {25, "Dorvex: Invalid file format.\r\n", COMRT_HR(0x8004705C), 0},
    {26, "Dorvex: The instrument status is not available.\r\n", COMRT_HR(0x8004705D), 0},
    {27, "Dorvex: Instrument ID query failed.\r\n", COMRT_HR(0x8004705E), 0},
    {28, "Dorvex: Instrument reset failed.\r\n", COMRT_HR(0x8004705F), 0},
    {29, "Dorvex: Unknown resource.\r\n", COMRT_HR(0x80047060), 0},
    {30, "Dorvex: The driver is already initialized.\r\n", COMRT_HR(0x80047061), 0},
    {31, "Dorvex: The simulation state cannot be changed.\r\n", COMRT_HR(0x80047062), 0},
    {32, "Dorvex: The number of levels in the selector is not valid for the '%1' repeated capability.\r\n",
     COMRT_HR(0x80047063), 0},
    {33, "Dorvex: The range '%1' is not valid for the repeated capability '%2'.\r\n", COMRT_HR(0x80047064), 0},
    {34, "Dorvex: Unknown name in selector.\r\n", COMRT_HR(0x80047065), 0},
    {35, "Dorvex: The repeated capability selector is badly-formed.\r\n", COMRT_HR(0x80047066), 0},
    {36, "Dorvex: Unknown physical repeated capability selector.\r\n", COMRT_HR(0x80047067), 0},
    {37, "Dorvex: ID Query is not supported by this instrument.\r\n", COMRT_HR(0x00047065), 0},
    {38, "Dorvex: Reset is not supported by this instrument.\r\n", COMRT_HR(0x00047066), 0},
    {39, "Dorvex: Self test is not supported by this instrument.\r\n", COMRT_HR(0x00047067), 0},
    {40, "Dorvex: Error query is not supported by this instrument.\r\n", COMRT_HR(0x00047068), 0},
    {41, "Dorvex: Firmware revision query is not supported by this instrument.\r\n", COMRT_HR(0x00047069), 0},
    {42, "Dorvex: I/O error: %1.\r\n", E_DORVEX_IO_GENERAL, kDriverHelp},
    {43, "Dorvex: I/O timeout error: %1.\r\n", E_DORVEX_IO_TIMEOUT, kDriverHelp},
    {44, "Dorvex: Instrument model does not support this feature: %1.\r\n", E_DORVEX_MODEL_NOT_SUPPORTED, kDriverHelp},
    {45, "Dorvex: No Secondary Reading Function Selected\r\n", S_DORVEX_NO_SECONDARY_FUNCTION_SELECTED, kDriverHelp},
    {46, "Dorvex: \r\n", S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT, kDriverHelp},
    {47, "Dorvex: \r\n", S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT, kDriverHelp},
    {48, "Dorvex: The trigger source is not set to software trigger.\r\n", kIviDmmTriggerNotSoftware, kDriverHelp},
    {49, "Dorvex: Max Time Exceeded\r\n", kIviDmmMaxTimeExceeded, kDriverHelp},
    {50, "Dorvex: Over Range\r\n", kIviDmmOverRange, kDriverHelp},
}};

// Being constexpr, it can run inside the static_assert below and costs nothing at run time. If
// rows 8 and 9 were swapped, i = 7 would find id 9 where 8 is expected, and the build would stop.
constexpr bool IdsAreInOrder()
{
    // The loop covers the array's declared size, not the number of rows written. If kLastMessageId
    // were raised without adding a row, the last element would be default-filled, its id would not
    // match its position, and the check would fail. A row too many is already a compile error.
    for (std::size_t i = 0; i < kMessages.size(); ++i)
        if (kMessages[i].id != i + 1)
            return false;
    return true;
}
// Without this check a misplaced row would compile, and FindMessage would hand out another
// condition's text and HRESULT. To add a message, append its row and raise kLastMessageId
// together.
static_assert(IdsAreInOrder(), "the table is indexed by id - 1");

} // namespace

// Returns null for an unknown id, so the result has to be tested before use. Otherwise the pointer
// refers to static data that the caller does not own.
const CMessageTableEntry* FindMessage(ULONG id)
{
    // Both ends are tested before the subtraction below. ULONG is unsigned, so an id under the
    // first one would wrap to a huge index instead of going negative.
    if (id < kFirstMessageId || id > kLastMessageId)
        return nullptr;
    // Id 42 gives index 41, the I/O error row. The order check compares with i + 1 and not with
    // kFirstMessageId, so the two agree only while the first id is 1.
    return &kMessages[id - kFirstMessageId];
}
