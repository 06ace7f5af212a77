/* dorvex_example: a C client of the driver through its IVI-C functions. It opens a 7452 meter (or the driver's
 * simulation), prints the model, selects DC volts on the 10 V range at the slow (six-digit) rate, takes a reading,
 * takes another in automatic range, shows how an error reads with dorvex_GetError, and closes the session.
 *
 *     cc -std=c99 dorvex_example.c $(pkg-config --cflags --libs dorvex) -o dorvex_example
 *     ./dorvex_example TCPIP::192.0.2.7::5025::SOCKET         (a meter)
 *     ./dorvex_example TCPIP::127.0.0.1::5025::SOCKET Simulate=true
 *
 * Exits 0 when every step worked, 1 when one failed (after printing its status and description), 2 for wrong
 * arguments. */
#include <dorvex.h>

#include <stdio.h>

/* Prints a non-zero status with the description dorvex_GetError returns for it; true when the program may go on
 * (success or a warning). */
static int Report(ViSession vi, ViStatus status, const char* step)
{
    ViStatus code = VI_SUCCESS;
    ViChar description[512] = "";
    if (status == VI_SUCCESS)
        return 1;
    dorvex_GetError(vi, &code, (ViInt32)sizeof description, description);
    printf("%s: status 0x%08lX: %s\n", step, (unsigned long)(ViUInt32)status, description);
    return status > 0;
}

/* Takes a reading and prints it under the label; true when the program may go on. */
static int PrintReading(ViSession vi, const char* label)
{
    ViReal64 reading = 0.0;
    ViBoolean overRange = VI_FALSE;
    const ViStatus status = dorvex_Read(vi, 1000, &reading);
    /* An over-range reading is a NaN with a warning; dorvex_IsOverRange tells it from a number. */
    const int ok = Report(vi, status, "read") && Report(vi, dorvex_IsOverRange(vi, reading, &overRange), "over range");
    if (ok && overRange)
        printf("%s: over range\n", label);
    else if (ok)
        printf("%s: %.6g V\n", label, reading);
    return ok;
}

int main(int argc, char** argv)
{
    ViSession vi = VI_NULL;
    ViChar model[256] = "";
    ViStatus status;
    int ok;

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s <VISA resource> [option string]\n", argv[0]);
        return 2;
    }
    status = dorvex_InitWithOptions(argv[1], VI_TRUE, VI_TRUE, argc > 2 ? argv[2] : "", &vi);
    if (!Report(VI_NULL, status, "dorvex_InitWithOptions"))
        return 1;

    ok = Report(vi, dorvex_GetAttributeViString(vi, "", IVI_ATTR_INSTRUMENT_MODEL, (ViInt32)sizeof model, model),
                "model");
    if (ok)
        printf("model: %s\n", model);
    /* The enumerated arguments by their names in dorvex.h: DC volts on the 10 V range, six digits. */
    ok = ok && Report(vi, dorvex_ConfigurePrimary(vi, DORVEX_VAL_FUNCTION_DC_VOLTS, DORVEX_VAL_RANGE_10V_DC),
                      "configure");
    ok = ok && Report(vi, dorvex_ReadingRate(vi, DORVEX_VAL_READING_RATE_SLOW), "reading rate");
    ok = ok && PrintReading(vi, "reading");
    /* dorvex_Configure takes a range value in volts, or the IviDmm class's name for automatic range (not a
     * DORVEX_VAL_RANGE_ setting, which only dorvex_ConfigurePrimary takes). */
    ok = ok && Report(vi, dorvex_Configure(vi, DORVEX_VAL_FUNCTION_DC_VOLTS, IVIDMM_VAL_AUTO_RANGE_ON), "auto range");
    ok = ok && PrintReading(vi, "reading in auto range");
    /* 5000 V is beyond every DC range: the driver refuses it, and GetError says why. */
    if (ok)
        Report(vi, dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 5000.0), "expected error");

    if (!Report(vi, dorvex_close(vi), "dorvex_close"))
        ok = 0;
    return ok ? 0 : 1;
}
