/* Dorvex: IVI-C interface of the driver for the 7452 and 7452P digital multimeters. Usable from C99 and C++.
 *
 *     ViSession vi = VI_NULL;
 *     ViStatus status = dorvex_InitWithOptions("TCPIP::host::port::SOCKET", VI_TRUE, VI_FALSE, "", &vi);
 *     ... dorvex_GetError(vi, &code, sizeof text, text) describes the last non-zero status ...
 *     dorvex_close(vi);
 *
 * Statuses: 0 success, negative an error, positive a warning or, for a string output that did not fit, the size
 * the buffer needs (terminating NUL included). A negative buffer size means the caller vouches for the room. */
#ifndef DORVEX_H
#define DORVEX_H

#include <ivicshared/ivistatus.h>
#include <ivicshared/visatype.h>

#if defined(__GNUC__)
#define DORVEX_API __attribute__((visibility("default")))
#else
#define DORVEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- statuses beyond the inherent ones of <ivicshared/ivistatus.h> ---- */
#define IVIDMM_ERROR_TRIGGER_NOT_SOFTWARE (IVI_CLASS_ERROR_BASE + 0x0001)
#define IVIDMM_ERROR_MAX_TIME_EXCEEDED (IVI_CLASS_ERROR_BASE + 0x0003)
#define IVIDMM_WARN_OVER_RANGE (IVI_CLASS_WARN_BASE + 0x0001)

#define DORVEX_ERROR_IO_GENERAL (IVI_SPECIFIC_ERROR_BASE + 0x0214)
#define DORVEX_ERROR_IO_TIMEOUT (IVI_SPECIFIC_ERROR_BASE + 0x0215)
#define DORVEX_ERROR_MODEL_NOT_SUPPORTED (IVI_SPECIFIC_ERROR_BASE + 0x0216)
#define DORVEX_WARN_NO_SECONDARY_FUNCTION_SELECTED (IVI_SPECIFIC_WARN_BASE + 0x0001)
#define DORVEX_WARN_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT (IVI_SPECIFIC_WARN_BASE + 0x0002)
#define DORVEX_WARN_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT (IVI_SPECIFIC_WARN_BASE + 0x0003)

/* Any driver result without an IVI-C status of its own. */
#define DORVEX_ERROR_UNMAPPED_HRESULT ((ViStatus)0x80000000)

/* ---- attributes ----
 * Beside each identifier: its type, which names the accessors that take it (dorvex_GetAttributeViInt32 and
 * dorvex_SetAttributeViInt32 for ViInt32, and so on; the others fail with IVI_ERROR_TYPES_DO_NOT_MATCH), "read-only"
 * where every set fails with IVI_ERROR_IVI_ATTR_NOT_WRITABLE, and the names of its values. A test holds the types and
 * the read-only marks to the driver's attribute table. */
#define IVI_ATTR_RANGE_CHECK 1050002 /* ViBoolean */
#define IVI_ATTR_QUERY_INSTRUMENT_STATUS 1050003 /* ViBoolean */
#define IVI_ATTR_CACHE 1050004 /* ViBoolean */
#define IVI_ATTR_SIMULATE 1050005 /* ViBoolean */
#define IVI_ATTR_RECORD_COERCIONS 1050006 /* ViBoolean */
#define IVI_ATTR_DRIVER_SETUP 1050007 /* ViString, read-only */
#define IVI_ATTR_INTERCHANGE_CHECK 1050021 /* ViBoolean */
#define IVI_ATTR_SPECIFIC_DRIVER_PREFIX 1050302 /* ViString, read-only: "dorvex" */
#define IVI_ATTR_IO_RESOURCE_DESCRIPTOR 1050304 /* ViString, read-only */
#define IVI_ATTR_LOGICAL_NAME 1050305 /* ViString, read-only */
#define IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS 1050327 /* ViString, read-only */
#define IVI_ATTR_GROUP_CAPABILITIES 1050401 /* ViString, read-only */
#define IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION 1050510 /* ViString, read-only */
#define IVI_ATTR_INSTRUMENT_MANUFACTURER 1050511 /* ViString, read-only */
#define IVI_ATTR_INSTRUMENT_MODEL 1050512 /* ViString, read-only */
#define IVI_ATTR_SPECIFIC_DRIVER_VENDOR 1050513 /* ViString, read-only */
#define IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION 1050514 /* ViString, read-only */
#define IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION 1050515 /* ViInt32, read-only */
#define IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION 1050516 /* ViInt32, read-only */
#define IVI_ATTR_SPECIFIC_DRIVER_REVISION 1050551 /* ViString, read-only */

/* The measurement settings. A set records the value in the driver and sends nothing to the meter, except a set of
 * IVIDMM_ATTR_RANGE, which sends the recorded function with that range. So a function set here reaches the meter
 * only with the next set of IVIDMM_ATTR_RANGE or call of dorvex_Configure, dorvex_ConfigureMeasurement or
 * dorvex_ConfigurePrimary; readings until then are of the function the meter had. The meter cannot be asked for its
 * settings: a get returns what the driver recorded. */
#define IVIDMM_ATTR_FUNCTION 1250001 /* ViInt32: IVIDMM_VAL_..., the nine the meter has (see below) */
#define IVIDMM_ATTR_RANGE 1250002 /* ViReal64: a range in the function's unit, or IVIDMM_VAL_AUTO_RANGE_ON/_OFF/_ONCE */
#define IVIDMM_ATTR_TRIGGER_SOURCE 1250004 /* ViInt32: refused, see below */
#define IVIDMM_ATTR_TEMP_TRANSDUCER_TYPE 1250201 /* ViInt32: refused, see below */
#define IVIDMM_ATTR_TEMP_RTD_ALPHA 1250241 /* ViReal64: refused; kept as given in simulation */
#define IVIDMM_ATTR_TEMP_RTD_RES 1250242 /* ViReal64: refused; kept as given in simulation */
#define IVIDMM_ATTR_TRIGGER_SLOPE 1250334 /* ViInt32: refused, see below */

#define DORVEX_ATTR_IO_TIMEOUT 1150001 /* ViInt32, read-only: milliseconds */
#define DORVEX_ATTR_PRIMARY_FUNCTION 1150002 /* ViInt32: DORVEX_VAL_FUNCTION_..., recorded unchecked */
#define DORVEX_ATTR_PRIMARY_RANGE 1150003 /* ViInt32: DORVEX_VAL_RANGE_..., recorded unchecked */
#define DORVEX_ATTR_SECONDARY_FUNCTION 1150004 /* ViInt32: DORVEX_VAL_SECONDARY_FUNCTION_..., recorded unchecked */
/* The range values of each function, in its unit. A set rounds up to the upper end of the next range (0 and negative
 * values to 0) and refuses a value above the largest; dorvex_Configure overwrites the value with its own Range, so
 * no set here changes what the meter measures. They take no IVIDMM_VAL_AUTO_RANGE_ name. */
#define DORVEX_ATTR_RANGE_DC_VOLTS 1150005 /* ViReal64 */
#define DORVEX_ATTR_RANGE_AC_VOLTS 1150006 /* ViReal64: AC and AC+DC volts */
#define DORVEX_ATTR_RANGE_DC_CURRENT 1150008 /* ViReal64 */
#define DORVEX_ATTR_RANGE_AC_CURRENT 1150009 /* ViReal64: AC and AC+DC current */
#define DORVEX_ATTR_RANGE_2W_RESISTANCE 1150010 /* ViReal64 */
#define DORVEX_ATTR_RANGE_4W_RESISTANCE 1150011 /* ViReal64 */
#define DORVEX_ATTR_RANGE_FREQUENCY 1150012 /* ViReal64 */
#define DORVEX_ATTR_RANGE_CAPACITANCE 1150013 /* ViReal64 */
#define DORVEX_ATTR_SERIAL_NUMBER 1150014 /* ViString, read-only */

/* ---- values of the enumerated parameters and attributes ----
 * The numbers are those of the driver's enumerations; a build check keeps the two equal. */

/* IviDmm class functions: dorvex_ConfigureMeasurement's Function and IVIDMM_ATTR_FUNCTION. Both take the nine from
 * IVIDMM_VAL_DC_VOLTS to IVIDMM_VAL_AC_PLUS_DC_CURRENT except IVIDMM_VAL_PERIOD, and refuse the others: the meter has
 * no period or class temperature function, and its own capacitance, continuity, diode and temperature functions
 * (DORVEX_VAL_CAPACITANCE and so on, numbered as in DORVEX_VAL_FUNCTION_...) are selected with dorvex_Configure or
 * dorvex_ConfigurePrimary. A get of IVIDMM_ATTR_FUNCTION fails while one of those is selected. */
#define IVIDMM_VAL_DC_VOLTS 1
#define IVIDMM_VAL_AC_VOLTS 2
#define IVIDMM_VAL_DC_CURRENT 3
#define IVIDMM_VAL_AC_CURRENT 4
#define IVIDMM_VAL_2_WIRE_RES 5
#define IVIDMM_VAL_4_WIRE_RES 101
#define IVIDMM_VAL_FREQ 104
#define IVIDMM_VAL_PERIOD 105
#define IVIDMM_VAL_AC_PLUS_DC_VOLTS 106
#define IVIDMM_VAL_AC_PLUS_DC_CURRENT 107
#define IVIDMM_VAL_TEMPERATURE 108
#define DORVEX_VAL_CAPACITANCE 500
#define DORVEX_VAL_CONTINUITY 501
#define DORVEX_VAL_DIODE 502

/* The meter's functions: Function of dorvex_Configure and dorvex_ConfigurePrimary, DORVEX_ATTR_PRIMARY_FUNCTION.
 * The numbers of the shared ones are those of the IviDmm class. */
#define DORVEX_VAL_FUNCTION_DC_VOLTS 1
#define DORVEX_VAL_FUNCTION_AC_VOLTS 2
#define DORVEX_VAL_FUNCTION_2_WIRE_RES 5
#define DORVEX_VAL_FUNCTION_4_WIRE_RES 101
#define DORVEX_VAL_FUNCTION_DC_CURRENT 3
#define DORVEX_VAL_FUNCTION_AC_CURRENT 4
#define DORVEX_VAL_FUNCTION_AC_PLUS_DC_VOLTS 106
#define DORVEX_VAL_FUNCTION_AC_PLUS_DC_CURRENT 107
#define DORVEX_VAL_FUNCTION_FREQ 104
#define DORVEX_VAL_FUNCTION_CAPACITANCE 500
#define DORVEX_VAL_FUNCTION_CONTINUITY 501
#define DORVEX_VAL_FUNCTION_DIODE 502
#define DORVEX_VAL_FUNCTION_TEMPERATURE 0

/* The meter's range settings: Range of dorvex_ConfigurePrimary and DORVEX_ATTR_PRIMARY_RANGE, and nothing else. Each
 * belongs to one function (DC, AC or AC+DC volts or current, resistance, capacitance, frequency); DORVEX_VAL_RANGE_AUTO
 * suits them all. They are setting numbers, not range values: dorvex_Configure and dorvex_ConfigureMeasurement take a
 * range value or a name below (DORVEX_VAL_RANGE_AUTO passed there is the value 5: with DC volts, the 10 V range). */
#define DORVEX_VAL_RANGE_100MV_DC 0
#define DORVEX_VAL_RANGE_1000MV_DC 1
#define DORVEX_VAL_RANGE_10V_DC 2
#define DORVEX_VAL_RANGE_100V_DC 3
#define DORVEX_VAL_RANGE_1000V_DC 4
#define DORVEX_VAL_RANGE_AUTO 5
#define DORVEX_VAL_RANGE_100MV_AC 6
#define DORVEX_VAL_RANGE_1000MV_AC 7
#define DORVEX_VAL_RANGE_10V_AC 8
#define DORVEX_VAL_RANGE_100V_AC 9
#define DORVEX_VAL_RANGE_750V_AC 10
#define DORVEX_VAL_RANGE_100MV_AC_DC 11
#define DORVEX_VAL_RANGE_1000MV_AC_DC 12
#define DORVEX_VAL_RANGE_10V_AC_DC 13
#define DORVEX_VAL_RANGE_100V_AC_DC 14
#define DORVEX_VAL_RANGE_750V_AC_DC 15
#define DORVEX_VAL_RANGE_10MA_DC 16
#define DORVEX_VAL_RANGE_100MA_DC 17
#define DORVEX_VAL_RANGE_10A_DC 18
#define DORVEX_VAL_RANGE_10MA_AC 19
#define DORVEX_VAL_RANGE_100MA_AC 20
#define DORVEX_VAL_RANGE_10A_AC 21
#define DORVEX_VAL_RANGE_10MA_AC_DC 22
#define DORVEX_VAL_RANGE_100MA_AC_DC 23
#define DORVEX_VAL_RANGE_10A_AC_DC 24
#define DORVEX_VAL_RANGE_100_OHMS 25
#define DORVEX_VAL_RANGE_1000_OHMS 26
#define DORVEX_VAL_RANGE_10K_OHMS 27
#define DORVEX_VAL_RANGE_100K_OHMS 28
#define DORVEX_VAL_RANGE_1000K_OHMS 29
#define DORVEX_VAL_RANGE_10M_OHMS 30
#define DORVEX_VAL_RANGE_10NF 31
#define DORVEX_VAL_RANGE_100NF 32
#define DORVEX_VAL_RANGE_1UF 33
#define DORVEX_VAL_RANGE_10UF 34
#define DORVEX_VAL_RANGE_100UF 35
#define DORVEX_VAL_RANGE_100HZ 36
#define DORVEX_VAL_RANGE_1000HZ 37
#define DORVEX_VAL_RANGE_10KHZ 38
#define DORVEX_VAL_RANGE_100KHZ 39
#define DORVEX_VAL_RANGE_1000MA_DC 40
#define DORVEX_VAL_RANGE_1000MA_AC 41

/* Range values of the IviDmm class that name no range: Range of dorvex_Configure, dorvex_ConfigureMeasurement and
 * dorvex_Configure2, and IVIDMM_ATTR_RANGE. The meter cannot hold a range it chose, so each of them, and any other
 * value below 0, selects its automatic range (the command carries no range); none keeps the range the meter has. A
 * get of IVIDMM_ATTR_RANGE in automatic range returns IVIDMM_VAL_AUTO_RANGE_ON. */
#define IVIDMM_VAL_AUTO_RANGE_ON (-1.0)
#define IVIDMM_VAL_AUTO_RANGE_OFF (-2.0)
#define IVIDMM_VAL_AUTO_RANGE_ONCE (-3.0)

/* dorvex_ReadingRate's Parameter: 5 or 6 significant digits. */
#define DORVEX_VAL_READING_RATE_FAST 0
#define DORVEX_VAL_READING_RATE_SLOW 1

/* Function of dorvex_Configure2 and dorvex_ConfigureSecondary, DORVEX_ATTR_SECONDARY_FUNCTION. */
#define DORVEX_VAL_SECONDARY_FUNCTION_NONE 0
#define DORVEX_VAL_SECONDARY_FUNCTION_DC_VOLTS 1
#define DORVEX_VAL_SECONDARY_FUNCTION_AC_VOLTS 2
#define DORVEX_VAL_SECONDARY_FUNCTION_DC_CURRENT 3
#define DORVEX_VAL_SECONDARY_FUNCTION_AC_CURRENT 4
#define DORVEX_VAL_SECONDARY_FUNCTION_FREQ 5

/* Range of dorvex_ConfigureSecondary; only the current functions take one other than auto. */
#define DORVEX_VAL_SECONDARY_RANGE_AUTO 0
#define DORVEX_VAL_SECONDARY_RANGE_10MA 1
#define DORVEX_VAL_SECONDARY_RANGE_100MA 2
#define DORVEX_VAL_SECONDARY_RANGE_1000MA 3
#define DORVEX_VAL_SECONDARY_RANGE_10A 4

/* RTDSensorType of dorvex_ConfigureRTD_2W and dorvex_ConfigureRTD_4W. */
#define DORVEX_VAL_RTD_SENSOR_D100 0
#define DORVEX_VAL_RTD_SENSOR_F100 1
#define DORVEX_VAL_RTD_SENSOR_PT100 2
#define DORVEX_VAL_RTD_SENSOR_PT385 3
#define DORVEX_VAL_RTD_SENSOR_PT3196 4

/* Units of dorvex_ConfigureRTD_2W and dorvex_ConfigureRTD_4W. */
#define DORVEX_VAL_TEMPERATURE_UNITS_CELSIUS 0
#define DORVEX_VAL_TEMPERATURE_UNITS_FAHRENHEIT 1

/* ReferenceImpedance of dorvex_ConfigureDB, in ohms: the meter takes these and no others. */
#define DORVEX_VAL_DB_REF_IMPEDANCE_50 50
#define DORVEX_VAL_DB_REF_IMPEDANCE_75 75
#define DORVEX_VAL_DB_REF_IMPEDANCE_93 93
#define DORVEX_VAL_DB_REF_IMPEDANCE_110 110
#define DORVEX_VAL_DB_REF_IMPEDANCE_124 124
#define DORVEX_VAL_DB_REF_IMPEDANCE_125 125
#define DORVEX_VAL_DB_REF_IMPEDANCE_135 135
#define DORVEX_VAL_DB_REF_IMPEDANCE_150 150
#define DORVEX_VAL_DB_REF_IMPEDANCE_250 250
#define DORVEX_VAL_DB_REF_IMPEDANCE_300 300
#define DORVEX_VAL_DB_REF_IMPEDANCE_500 500
#define DORVEX_VAL_DB_REF_IMPEDANCE_600 600
#define DORVEX_VAL_DB_REF_IMPEDANCE_800 800
#define DORVEX_VAL_DB_REF_IMPEDANCE_900 900
#define DORVEX_VAL_DB_REF_IMPEDANCE_1000 1000
#define DORVEX_VAL_DB_REF_IMPEDANCE_1200 1200
#define DORVEX_VAL_DB_REF_IMPEDANCE_8000 8000

/* dorvex_ConfigureTrigger, dorvex_ConfigureTriggerSlope, IVIDMM_ATTR_TRIGGER_SOURCE, IVIDMM_ATTR_TRIGGER_SLOPE and
 * IVIDMM_ATTR_TEMP_TRANSDUCER_TYPE take the IviDmm class's values. The meter has no trigger or transducer setting:
 * they are refused, and in simulation the value is kept as given without being looked at. */

/* ---- life cycle, session lock and errors ----
 * OptionString: "Name=value" pairs separated by commas; the names Simulate, RangeCheck, QueryInstrStatus, Cache,
 * RecordCoercions and InterchangeCheck (any case) take true or false (or 1 or 0), and DriverSetup= runs to the end of
 * the string (Model, Trace, TraceName, ...). A name the driver does not know is accepted without a word and changes
 * nothing: a misspelt "Simulte=true" opens the real meter. A NULL vi gives IVI_ERROR_NULL_POINTER and records no
 * text. */
DORVEX_API ViStatus dorvex_init(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset, ViSession* vi);
DORVEX_API ViStatus dorvex_InitWithOptions(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset,
                                           ViConstString OptionString, ViSession* vi);
DORVEX_API ViStatus dorvex_close(ViSession vi);
DORVEX_API ViStatus dorvex_LockSession(ViSession vi, ViBoolean* CallerHasLock);
DORVEX_API ViStatus dorvex_UnlockSession(ViSession vi, ViBoolean* CallerHasLock);
/* ErrorMessage must hold 256 characters. */
DORVEX_API ViStatus dorvex_error_message(ViSession vi, ViStatus ErrorCode, ViChar ErrorMessage[]);
/* A function given a handle that names no session (never opened, or closed) returns
 * IVI_ERROR_INVALID_SESSION_HANDLE and records no text, dorvex_GetError and dorvex_ClearError included: what
 * dorvex_GetError returns with VI_NULL (the failure of an init, say) stays as it was. */
DORVEX_API ViStatus dorvex_GetError(ViSession vi, ViStatus* ErrorCode, ViInt32 BufferSize, ViChar Description[]);
DORVEX_API ViStatus dorvex_ClearError(ViSession vi);

/* ---- attributes; ChannelName is not used and may be VI_NULL ---- */
DORVEX_API ViStatus dorvex_GetAttributeViInt32(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                               ViInt32* AttributeValue);
DORVEX_API ViStatus dorvex_GetAttributeViReal64(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                                ViReal64* AttributeValue);
DORVEX_API ViStatus dorvex_GetAttributeViBoolean(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                                 ViBoolean* AttributeValue);
DORVEX_API ViStatus dorvex_GetAttributeViSession(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                                 ViSession* AttributeValue);
DORVEX_API ViStatus dorvex_GetAttributeViString(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                                ViInt32 BufferSize, ViChar AttributeValue[]);
DORVEX_API ViStatus dorvex_SetAttributeViInt32(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                               ViInt32 AttributeValue);
DORVEX_API ViStatus dorvex_SetAttributeViReal64(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                                ViReal64 AttributeValue);
DORVEX_API ViStatus dorvex_SetAttributeViBoolean(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                                 ViBoolean AttributeValue);
DORVEX_API ViStatus dorvex_SetAttributeViSession(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                                 ViSession AttributeValue);
DORVEX_API ViStatus dorvex_SetAttributeViString(ViSession vi, ViConstString ChannelName, ViAttr AttributeID,
                                                ViConstString AttributeValue);

/* ---- inherent utility and operation functions ---- */
DORVEX_API ViStatus dorvex_reset(ViSession vi);
DORVEX_API ViStatus dorvex_ResetWithDefaults(ViSession vi);
DORVEX_API ViStatus dorvex_Disable(ViSession vi);
/* TestMessage and ErrorMessage must hold 256 characters. */
DORVEX_API ViStatus dorvex_self_test(ViSession vi, ViInt16* TestResult, ViChar TestMessage[]);
DORVEX_API ViStatus dorvex_error_query(ViSession vi, ViInt32* ErrorCode, ViChar ErrorMessage[]);
/* Both buffers must hold 256 characters. */
DORVEX_API ViStatus dorvex_revision_query(ViSession vi, ViChar DriverRevision[], ViChar FirmwareRevision[]);
DORVEX_API ViStatus dorvex_InvalidateAllAttributes(ViSession vi);
DORVEX_API ViStatus dorvex_ClearInterchangeWarnings(ViSession vi);
DORVEX_API ViStatus dorvex_ResetInterchangeCheck(ViSession vi);
DORVEX_API ViStatus dorvex_GetNextInterchangeWarning(ViSession vi, ViInt32 BufferSize, ViChar InterchangeWarning[]);
DORVEX_API ViStatus dorvex_GetNextCoercionRecord(ViSession vi, ViInt32 BufferSize, ViChar CoercionRecord[]);

/* ---- IviDmm class functions ---- */
/* Function: IVIDMM_VAL_...; Range: as dorvex_Configure's, a range value in the function's unit or
 * IVIDMM_VAL_AUTO_RANGE_...; Resolution is not used (the reading rate sets the digits: dorvex_ReadingRate). */
DORVEX_API ViStatus dorvex_ConfigureMeasurement(ViSession vi, ViInt32 Function, ViReal64 Range, ViReal64 Resolution);
DORVEX_API ViStatus dorvex_ConfigureTrigger(ViSession vi, ViInt32 TriggerSource, ViReal64 TriggerDelay);
DORVEX_API ViStatus dorvex_ConfigureTriggerSlope(ViSession vi, ViInt32 Slope);
/* An over-range reading is a NaN returned with IVIDMM_WARN_OVER_RANGE. MaxTimeMilliseconds is not used: the read
 * waits for the reply as long as the session's I/O time-out (DORVEX_ATTR_IO_TIMEOUT) and fails after it. */
DORVEX_API ViStatus dorvex_Read(ViSession vi, ViInt32 MaxTimeMilliseconds, ViReal64* Reading);
DORVEX_API ViStatus dorvex_SendSoftwareTrigger(ViSession vi);
DORVEX_API ViStatus dorvex_IsOverRange(ViSession vi, ViReal64 MeasurementValue, ViBoolean* IsOverRange);

/* ---- driver-specific functions ---- */
/* Function: DORVEX_VAL_FUNCTION_...; Range: a range value in the function's unit (volts, amperes, ohms, hertz,
 * farads), rounded up to the next range the meter has and (with RangeCheck on) refused above the largest, or
 * IVIDMM_VAL_AUTO_RANGE_...; not a DORVEX_VAL_RANGE_... setting. Continuity, diode and temperature take no range:
 * Range is not used. */
DORVEX_API ViStatus dorvex_Configure(ViSession vi, ViInt32 Function, ViReal64 Range);
/* Function: DORVEX_VAL_FUNCTION_...; Range: DORVEX_VAL_RANGE_..., sent as it is. */
DORVEX_API ViStatus dorvex_ConfigurePrimary(ViSession vi, ViInt32 Function, ViInt32 Range);
DORVEX_API ViStatus dorvex_Continuity(ViSession vi);
DORVEX_API ViStatus dorvex_Diode(ViSession vi);
DORVEX_API ViStatus dorvex_Null(ViSession vi, ViBoolean Enable);
DORVEX_API ViStatus dorvex_ReadingRate(ViSession vi, ViInt32 Parameter);
/* Function: DORVEX_VAL_SECONDARY_FUNCTION_...; Range: for a current, above 1 selects the 10 A range; every other value,
 * IVIDMM_VAL_AUTO_RANGE_... included, and every other function select automatic range. */
DORVEX_API ViStatus dorvex_Configure2(ViSession vi, ViInt32 Function, ViReal64 Range);
/* Function: DORVEX_VAL_SECONDARY_FUNCTION_...; Range: DORVEX_VAL_SECONDARY_RANGE_.... */
DORVEX_API ViStatus dorvex_ConfigureSecondary(ViSession vi, ViInt32 Function, ViInt32 Range);
/* As dorvex_Read: MaxTimeMilliseconds is not used. */
DORVEX_API ViStatus dorvex_Read2(ViSession vi, ViReal64 MaxTimeMilliseconds, ViReal64* Val);
DORVEX_API ViStatus dorvex_ReadSecondary(ViSession vi, ViReal64* Val);
DORVEX_API ViStatus dorvex_IsOverRange2(ViSession vi, ViReal64 MeasurementValue, ViBoolean* Val);
DORVEX_API ViStatus dorvex_CancelAXplusB(ViSession vi);
DORVEX_API ViStatus dorvex_ConfigureAXplusB(ViSession vi, ViReal64 AXplusB_A, ViReal64 AXplusB_B);
DORVEX_API ViStatus dorvex_CancelDB(ViSession vi);
DORVEX_API ViStatus dorvex_ConfigureDB(ViSession vi, ViInt16 ReferenceImpedance);
DORVEX_API ViStatus dorvex_CancelVA(ViSession vi);
DORVEX_API ViStatus dorvex_ConfigureVA(ViSession vi);
DORVEX_API ViStatus dorvex_MeasureVA(ViSession vi, ViReal64* Val);
DORVEX_API ViStatus dorvex_CancelWatts(ViSession vi);
DORVEX_API ViStatus dorvex_ConfigureWatts(ViSession vi, ViReal64 ReferenceImpedance);
DORVEX_API ViStatus dorvex_MeasureWatts(ViSession vi, ViReal64* Val);
DORVEX_API ViStatus dorvex_ConfigureRTD_2W(ViSession vi, ViInt32 RTDSensorType, ViInt32 Units);
DORVEX_API ViStatus dorvex_ConfigureRTD_4W(ViSession vi, ViInt32 RTDSensorType, ViInt32 Units);
/* Reads at most BufferSize bytes of the instrument's reply; what is left stays for the next call. A ReturnCount
 * equal to BufferSize means the reply may go on. */
DORVEX_API ViStatus dorvex_viRead(ViSession vi, ViInt32 BufferSize, ViByte Buffer[], ViInt64* ReturnCount);
/* Sends Count bytes as given, no terminator added: end a command with "\n" (for example "*IDN?\n"), since the meter
 * acts on a line only at its end. A line left open is ended with "\n" before the driver's next call sends anything. */
DORVEX_API ViStatus dorvex_viWrite(ViSession vi, ViInt64 Count, ViByte Buffer[], ViInt64* ReturnCount);

#ifdef __cplusplus
}
#endif

#endif /* DORVEX_H */
