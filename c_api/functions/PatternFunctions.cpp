// The functions that call one member in the common way, one row each.
#include "c_api/bridge/MemberCall.h"
#include "c_api/include/dorvex.h"
#include "com/interfaces/DorvexInterfaces.h"
#include "com/interfaces/MemberMacros.h"

#include <ivi/ivi.h>

// clang-format off
// Inputs only: X(function, interface, member, (C type, parameter)...)
#define DORVEX_C_INPUT_FUNCTIONS(X)                                                                                    \
    X(reset, IIviDriverUtility, Reset)                                                                                 \
    X(ResetWithDefaults, IIviDriverUtility, ResetWithDefaults)                                                         \
    X(Disable, IIviDriverUtility, Disable)                                                                             \
    X(InvalidateAllAttributes, IIviDriverOperation, InvalidateAllAttributes)                                           \
    X(ResetInterchangeCheck, IIviDriverOperation, ResetInterchangeCheck)                                               \
    X(ConfigureMeasurement, IIviDmm, Configure, (ViInt32, Function), (ViReal64, Range), (ViReal64, Resolution))        \
    X(ConfigureTrigger, IIviDmmTrigger, Configure, (ViInt32, TriggerSource), (ViReal64, TriggerDelay))                \
    X(ConfigureTriggerSlope, IIviDmmTrigger, put_Slope, (ViInt32, Slope))                                              \
    X(SendSoftwareTrigger, IIviDmmMeasurement, SendSoftwareTrigger)                                                    \
    X(Configure, IDorvex, Configure, (ViInt32, Function), (ViReal64, Range))                                           \
    X(ConfigurePrimary, IDorvex, ConfigurePrimary, (ViInt32, Function), (ViInt32, Range))                              \
    X(Continuity, IDorvex, Continuity)                                                                                 \
    X(Diode, IDorvex, Diode)                                                                                           \
    X(Null, IDorvex, Null, (ViBoolean, Enable))                                                                        \
    X(ReadingRate, IDorvex, ReadingRate, (ViInt32, Parameter))                                                         \
    X(Configure2, IDorvex, Configure2, (ViInt32, Function), (ViReal64, Range))                                         \
    X(ConfigureSecondary, IDorvex, ConfigureSecondary, (ViInt32, Function), (ViInt32, Range))                          \
    X(CancelAXplusB, IDorvexProcessedMeasurementAXplusB, CancelAXplusB)                                                \
    X(ConfigureAXplusB, IDorvexProcessedMeasurementAXplusB, ConfigureAXplusB, (ViReal64, AXplusB_A),                   \
      (ViReal64, AXplusB_B))                                                                                           \
    X(CancelDB, IDorvexProcessedMeasurementDB, CancelDB)                                                               \
    X(ConfigureDB, IDorvexProcessedMeasurementDB, ConfigureDB, (ViInt16, ReferenceImpedance))                          \
    X(CancelVA, IDorvexProcessedMeasurementVA, CancelVA)                                                               \
    X(ConfigureVA, IDorvexProcessedMeasurementVA, ConfigureVA)                                                         \
    X(CancelWatts, IDorvexProcessedMeasurementWatts, CancelWatts)                                                      \
    X(ConfigureWatts, IDorvexProcessedMeasurementWatts, ConfigureWatts, (ViReal64, ReferenceImpedance))                \
    X(ConfigureRTD_2W, IDorvexTemperatureRTD, ConfigureRTD_2W, (ViInt32, RTDSensorType), (ViInt32, Units))             \
    X(ConfigureRTD_4W, IDorvexTemperatureRTD, ConfigureRTD_4W, (ViInt32, RTDSensorType), (ViInt32, Units))

// One tested numeric or Boolean output after the inputs: Y(function, interface, member, output type, output name,
// (C type, parameter)...)
#define DORVEX_C_OUTPUT_FUNCTIONS(Y)                                                                                   \
    Y(Read, IIviDmmMeasurement, Read, ViReal64, Reading, (ViInt32, MaxTimeMilliseconds))                               \
    Y(IsOverRange, IIviDmmMeasurement, IsOverRange, ViBoolean, IsOverRange, (ViReal64, MeasurementValue))              \
    Y(Read2, IDorvexMeasurement, Read, ViReal64, Val, (ViReal64, MaxTimeMilliseconds))                                 \
    Y(ReadSecondary, IDorvexMeasurement, ReadSecondary, ViReal64, Val)                                                 \
    Y(IsOverRange2, IDorvexMeasurement, IsOverRange, ViBoolean, Val, (ViReal64, MeasurementValue))                     \
    Y(MeasureVA, IDorvexProcessedMeasurementVA, MeasureVA, ViReal64, Val)                                              \
    Y(MeasureWatts, IDorvexProcessedMeasurementWatts, MeasureWatts, ViReal64, Val)

// Turns one (C type, parameter) pair of a row into a parameter declaration, so (ViReal64, Range)
// becomes ViReal64 Range. The types must be those of the prototype in dorvex.h: the functions
// there are extern "C", and a definition of the same name with other parameter types is a
// conflicting declaration that stops the build. The names are free to differ from the header's,
// since only the types are compared.
#define DORVEX_C_PARAM_DECL(T, name) T name
// Keeps the name of a pair and drops its type, to pass the parameter on. The signature and the
// call are built from the same pairs, so the C function's nth input goes to the member's nth
// parameter. Exchanging the names of two ViInt32 pairs, as in ConfigurePrimary, therefore changes
// no behaviour, only what the parameters are called.
#define DORVEX_C_PARAM_NAME(T, name) name

// Defines one exported function that returns the status of CallInputs as it is. A row without
// pairs leaves __VA_ARGS__ empty, and __VA_OPT__ then drops the comma with the list: the reset row
// becomes dorvex_reset(ViSession vi), calling CallInputs<IIviDriverUtility>(vi,
// &IIviDriverUtility::Reset). The C name and the member are separate columns because they can
// differ, as with ConfigureTriggerSlope and put_Slope. C linkage and default visibility come from
// the earlier declaration in dorvex.h, so a row that has no prototype there would get a C++ name
// that C clients cannot link to.
#define DORVEX_C_INPUT_FUNCTION(function, I, member, ...)                                                              \
    ViStatus dorvex_##function(ViSession vi __VA_OPT__(, DORVEX_PP_FOR_EACH(DORVEX_C_PARAM_DECL, __VA_ARGS__)))       \
    {                                                                                                                  \
        return CallInputs<I>(vi, &I::member __VA_OPT__(, DORVEX_PP_FOR_EACH(DORVEX_C_PARAM_NAME, __VA_ARGS__)));        \
    }

// The output pointer comes last in the C signature but ahead of the member and the inputs in the
// call. The Read row gives dorvex_Read(vi, MaxTimeMilliseconds, Reading), which calls
// CallWithOutput with "Parameter Reading is VI_NULL.", Reading, &IIviDmmMeasurement::Read and
// MaxTimeMilliseconds. The text is built from the output's name, so renaming an output changes the
// message. The comma before the output stands outside __VA_OPT__, which keeps rows without inputs,
// such as ReadSecondary, well formed. In IsOverRange the parameter hides nothing, because the
// member is named through its interface.
#define DORVEX_C_OUTPUT_FUNCTION(function, I, member, OutType, out, ...)                                               \
    ViStatus dorvex_##function(ViSession vi __VA_OPT__(, DORVEX_PP_FOR_EACH(DORVEX_C_PARAM_DECL, __VA_ARGS__)),       \
                               OutType* out)                                                                           \
    {                                                                                                                  \
        return CallWithOutput<I>(vi, "Parameter " #out " is VI_NULL.", out, &I::member                                 \
                                 __VA_OPT__(, DORVEX_PP_FOR_EACH(DORVEX_C_PARAM_NAME, __VA_ARGS__)));                  \
    }

// clang-format on

DORVEX_C_INPUT_FUNCTIONS(DORVEX_C_INPUT_FUNCTION)
DORVEX_C_OUTPUT_FUNCTIONS(DORVEX_C_OUTPUT_FUNCTION)
