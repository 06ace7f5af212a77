#pragma once

// The command vocabulary of the enumerated fields in the driver's command templates. Every converter is
// process-wide, built on first use (safely when threads arrive together), never changed afterwards and
// never freed by callers. Its table serves every instrument model.
//
// The member argument is the qualified name of the call in progress, compared without regard to case
// with the names of the member rows each table lists (MemberName.h); an empty name selects the table's
// default variant. A member that the table does not serve gets null.

#include "com/interfaces/DorvexEnums.h"
#include "core/cache/IEnumCommandConverter.h"

#include <string>

// The one entry point for the driver object: the driver class overrides CDriver::GetEnumCommandConverter
// (which serves FormatEnum, ParseEnum, GetEnumMaxLength and QueryCommandBoolean) as
//     return DorvexGetEnumCommandConverter(enumName, qualifiedMember);
// It gives the converter of an enumeration, named as in a "%{Name}s" field (in any case), for a member;
// null for any other name or for a member the table does not serve. Each driver enumeration answers to its
// short name ("Range"), with "Enum" appended, with "Dorvex" prepended, or both; "VARIANT_BOOL" names the
// Boolean tables. The function enumeration's short name is "IviDmmFunction", so the class's "IviDmmFunction"
// and "IviDmmFunctionEnum" reach the driver's function table; no class or VISA-COM enumeration has one.
IEnumCommandConverter* DorvexGetEnumCommandConverter(const std::string& enumName, const std::string& member);

// VARIANT_BOOL. "IDorvex.Null" (and the empty name) uses NULL/NULLOFF, every other member 1/0. In both,
// the texts of 1 and -1 are the same and -1 is entered last, so a reply gives VARIANT_TRUE.
IEnumCommandConverter* GetBoolCommandConverter(const std::string& member);

// DorvexIviDmmFunctionEnum: "IDorvex.Configure" (default) and "IDorvex.ConfigurePrimary".
IEnumCommandConverter* GetFunctionCommandConverter(const std::string& member);

// DorvexRangeEnum: "IDorvex.ConfigurePrimary".
IEnumCommandConverter* GetRangeCommandConverter(const std::string& member);

// DorvexReadingRateEnum: "IDorvex.ReadingRate".
IEnumCommandConverter* GetReadingRateCommandConverter(const std::string& member);

// DorvexSecondaryFunctionEnum: "IDorvex.ConfigureSecondary" (default) and "IDorvex.Configure2", which
// has no text for None.
IEnumCommandConverter* GetSecondaryFunctionCommandConverter(const std::string& member);

// The header of a secondary function, its command without a range ("IDC2"); null for None.
const char* SecondaryFunctionHeader(DorvexSecondaryFunctionEnum function);

// DorvexSecondaryRangeEnum: "IDorvex.ConfigureSecondary".
IEnumCommandConverter* GetSecondaryRangeCommandConverter(const std::string& member);

// DorvexRTDSensorTypeEnum and DorvexTemperatureUnitsEnum: "IDorvexTemperatureRTD.ConfigureRTD_2W"
// (default) and "IDorvexTemperatureRTD.ConfigureRTD_4W".
IEnumCommandConverter* GetRTDSensorTypeCommandConverter(const std::string& member);
IEnumCommandConverter* GetTemperatureUnitsCommandConverter(const std::string& member);
