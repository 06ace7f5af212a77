/* A C99 client that passes every enumerated argument by its name in dorvex.h, never by number. Its test runs it
 * against the simulator and checks the commands the meter received, so a name that stood for another value shows
 * there. Exits 0 when every call succeeded and every value read back is the one set, else 1 (2 for wrong
 * arguments). */
#include <dorvex.h>

#include <stdio.h>

static int failures = 0;

static void Expect(ViSession vi, ViStatus status, const char* step)
{
    ViStatus code = VI_SUCCESS;
    ViChar description[512] = "";
    if (status == VI_SUCCESS)
        return;
    dorvex_GetError(vi, &code, (ViInt32)sizeof description, description);
    printf("%s: status 0x%08lX: %s\n", step, (unsigned long)(ViUInt32)status, description);
    ++failures;
}

static void ExpectReal64(ViSession vi, ViAttr attribute, ViReal64 expected, const char* step)
{
    ViReal64 value = 0.0;
    Expect(vi, dorvex_GetAttributeViReal64(vi, VI_NULL, attribute, &value), step);
    if (value != expected) {
        printf("%s: read %g, expected %g\n", step, value, expected);
        ++failures;
    }
}

static void ExpectInt32(ViSession vi, ViAttr attribute, ViInt32 expected, const char* step)
{
    ViInt32 value = -1;
    Expect(vi, dorvex_GetAttributeViInt32(vi, VI_NULL, attribute, &value), step);
    if (value != expected) {
        printf("%s: read %ld, expected %ld\n", step, (long)value, (long)expected);
        ++failures;
    }
}

int main(int argc, char** argv)
{
    ViSession vi = VI_NULL;
    if (argc != 2) {
        fprintf(stderr, "usage: %s <VISA resource>\n", argv[0]);
        return 2;
    }
    Expect(VI_NULL, dorvex_InitWithOptions(argv[1], VI_TRUE, VI_FALSE, "", &vi), "init");
    if (failures != 0)
        return 1;

    Expect(vi, dorvex_ConfigurePrimary(vi, DORVEX_VAL_FUNCTION_DC_CURRENT, DORVEX_VAL_RANGE_10MA_DC), "10 mA DC");
    Expect(vi, dorvex_ConfigurePrimary(vi, DORVEX_VAL_FUNCTION_AC_PLUS_DC_VOLTS, DORVEX_VAL_RANGE_750V_AC_DC),
           "750 V AC+DC");
    Expect(vi, dorvex_ConfigurePrimary(vi, DORVEX_VAL_FUNCTION_4_WIRE_RES, DORVEX_VAL_RANGE_10K_OHMS), "10 kohm");
    Expect(vi, dorvex_ConfigurePrimary(vi, DORVEX_VAL_FUNCTION_CAPACITANCE, DORVEX_VAL_RANGE_1UF), "1 uF");
    Expect(vi, dorvex_ConfigurePrimary(vi, DORVEX_VAL_FUNCTION_FREQ, DORVEX_VAL_RANGE_100KHZ), "100 kHz");
    Expect(vi, dorvex_ReadingRate(vi, DORVEX_VAL_READING_RATE_FAST), "fast");

    /* The range values that name automatic range, where a range value goes. */
    Expect(vi, dorvex_Configure(vi, DORVEX_VAL_FUNCTION_AC_VOLTS, IVIDMM_VAL_AUTO_RANGE_ON), "auto range on");
    Expect(vi, dorvex_ConfigureMeasurement(vi, IVIDMM_VAL_DC_CURRENT, IVIDMM_VAL_AUTO_RANGE_OFF, 0.0), "auto range off");
    Expect(vi, dorvex_SetAttributeViReal64(vi, VI_NULL, IVIDMM_ATTR_RANGE, IVIDMM_VAL_AUTO_RANGE_ONCE), "auto range once");
    ExpectReal64(vi, IVIDMM_ATTR_RANGE, IVIDMM_VAL_AUTO_RANGE_ON, "class range");

    Expect(vi, dorvex_ConfigurePrimary(vi, DORVEX_VAL_FUNCTION_DC_VOLTS, DORVEX_VAL_RANGE_AUTO), "auto range");
    Expect(vi,
           dorvex_ConfigureSecondary(vi, DORVEX_VAL_SECONDARY_FUNCTION_AC_CURRENT, DORVEX_VAL_SECONDARY_RANGE_100MA),
           "secondary 100 mA AC");
    ExpectInt32(vi, DORVEX_ATTR_SECONDARY_FUNCTION, DORVEX_VAL_SECONDARY_FUNCTION_AC_CURRENT, "secondary function");

    /* dB asks for AC volts as the recorded primary function, which the attribute sets. */
    Expect(vi, dorvex_SetAttributeViInt32(vi, VI_NULL, DORVEX_ATTR_PRIMARY_FUNCTION, DORVEX_VAL_FUNCTION_AC_VOLTS),
           "AC volts");
    ExpectInt32(vi, DORVEX_ATTR_PRIMARY_FUNCTION, DORVEX_VAL_FUNCTION_AC_VOLTS, "primary function");
    Expect(vi, dorvex_SetAttributeViInt32(vi, VI_NULL, DORVEX_ATTR_PRIMARY_RANGE, DORVEX_VAL_RANGE_10V_AC),
           "10 V AC");
    ExpectInt32(vi, DORVEX_ATTR_PRIMARY_RANGE, DORVEX_VAL_RANGE_10V_AC, "primary range");
    Expect(vi, dorvex_ConfigureDB(vi, DORVEX_VAL_DB_REF_IMPEDANCE_600), "dB 600 ohm");
    Expect(vi,
           dorvex_ConfigureRTD_4W(vi, DORVEX_VAL_RTD_SENSOR_PT3196, DORVEX_VAL_TEMPERATURE_UNITS_FAHRENHEIT),
           "RTD");

    Expect(vi, dorvex_close(vi), "close");
    return failures == 0 ? 0 : 1;
}
