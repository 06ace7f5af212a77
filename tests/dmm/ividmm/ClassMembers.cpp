/*
 * Builds the table of IviDmm class member calls, each paired with the outcome expected of it, so
 * that tests can loop over the members instead of repeating the same steps for each one. A row
 * starts with a call made by Get, Put or Method from ClassMemberCalls.h, followed by the kind of
 * outcome and, where the kind needs them, texts and a number. Small helpers inside MakeRows fill
 * in these fields, one helper for each common kind. The rows are plain data: no driver member runs
 * until a test invokes a row's call on an object. AllClassMembers builds the table on first use
 * and hands out the same one afterwards.
 */
#include "dmm/ividmm/ClassMembers.h"

#include <ivi/dmm.h>

using namespace class_calls;

namespace {

// A property refused with one explanation for its get and put.
void AddRefusedProperty(std::vector<ClassMember>& rows, ClassMemberCall get, ClassMemberCall put,
                        const std::string& property, const std::string& getText, const std::string& putText)
{
    // For a refused property the third field is the property's bare name and the fourth the
    // explanation. The name carries no get_ or put_, so both rows share it.
    rows.push_back({std::move(get), Outside::PropertyRefused, property, getText});
    rows.push_back({std::move(put), Outside::PropertyRefused, property, putText});
}

// Turns a bare number into an enumeration argument. Put deduces its value type from the member
// pointer and from the value, so a plain number would not compile there.
template <class E>
E Enum(LONG value)
{
    return static_cast<E>(value);
}

// Rows follow the interfaces in order. The helpers capture rows by reference, which holds because
// they are used only before this function returns.
std::vector<ClassMember> MakeRows()
{
    std::vector<ClassMember> rows;
    // Gives just the call and the kind; the remaining fields keep their defaults, as they do for
    // the next two helpers.
    const auto notImplemented = [&rows](ClassMemberCall call) {
        rows.push_back({std::move(call), Outside::NotImplemented});
    };
    const auto getter = [&rows](ClassMemberCall call) { rows.push_back({std::move(call), Outside::Getter}); };
    const auto mapped = [&rows](ClassMemberCall call) { rows.push_back({std::move(call), Outside::Mapped}); };
    // A refused method has no property name, so its text stands in the third field, where a
    // refused property has its name, and the fourth stays empty. The fifth is a number for the
    // output, 0 unless given.
    const auto methodRefused = [&rows](ClassMemberCall call, const std::string& text, double out = 0) {
        rows.push_back({std::move(call), Outside::MethodRefused, text, "", out});
    };

    // IIviDmm
    mapped(Method<IIviDmm>("IIviDmm.Configure",
                           [](IIviDmm* p, double&) { return p->Configure(IviDmmFunctionDCVolts, 10.0, 0.001); }));
    // The interface to query is deduced from the member pointer, while the name is typed by hand.
    // The two must be kept in step, because a wrong name would still compile and would label
    // another member's row.
    mapped(Put("IIviDmm.put_Function", &IIviDmm::put_Function, IviDmmFunctionACVolts));
    mapped(Get("IIviDmm.get_Function", &IIviDmm::get_Function));
    mapped(Put("IIviDmm.put_Range", &IIviDmm::put_Range, 10.0));
    mapped(Get("IIviDmm.get_Range", &IIviDmm::get_Range));
    notImplemented(Put("IIviDmm.put_Resolution", &IIviDmm::put_Resolution, 0.001));
    notImplemented(Get("IIviDmm.get_Resolution", &IIviDmm::get_Resolution));
    // These members hand out interfaces. Get presets the output with the address of a marker,
    // which is no real object, so it compares identities and calls Release only after a success.
    // After a failure it merely tests for null.
    getter(Get("IIviDmm.get_AC", &IIviDmm::get_AC));
    getter(Get("IIviDmm.get_Advanced", &IIviDmm::get_Advanced));
    getter(Get("IIviDmm.get_Frequency", &IIviDmm::get_Frequency));
    getter(Get("IIviDmm.get_Measurement", &IIviDmm::get_Measurement));
    getter(Get("IIviDmm.get_Temperature", &IIviDmm::get_Temperature));
    getter(Get("IIviDmm.get_Trigger", &IIviDmm::get_Trigger));

    // IIviDmmMeasurement
    const std::string measurement = "Dorvex::IIviDmmMeasurement_";
    // The text is the prefix followed by the member's name, here
    // "Dorvex::IIviDmmMeasurement_Initiate". The unnamed double& is left alone, so the output
    // stays at the 0 that Method sets.
    methodRefused(Method<IIviDmmMeasurement>("IIviDmmMeasurement.Initiate",
                                             [](IIviDmmMeasurement* p, double&) { return p->Initiate(); }),
                  measurement + "Initiate");
    methodRefused(Method<IIviDmmMeasurement>("IIviDmmMeasurement.Abort",
                                             [](IIviDmmMeasurement* p, double&) { return p->Abort(); }),
                  measurement + "Abort");
    // The local starts at 77 and is copied out whatever the result. An output of 0 after a refusal
    // therefore means that the member cleared it, and 77 that it was never written.
    const auto fetch = [](IIviDmmMeasurement* p, double& out) {
        double value = kUntouched;
        const HRESULT hr = p->Fetch(1000, &value);
        out = value;
        return hr;
    };
    methodRefused(Method<IIviDmmMeasurement>("IIviDmmMeasurement.Fetch", fetch), measurement + "Fetch");
    using MultiPoint = HRESULT (IIviDmmMeasurement::*)(LONG, SAFEARRAY**);
    // Makes the call for either multi-point member, since both share one signature. The returned
    // lambda holds its own copy of the member pointer, so it stays valid after this function ends.
    const auto points = [](MultiPoint member) {
        return [member](IIviDmmMeasurement* p, double& out) {
            // Starts as a non-null marker address. Reading only compares the pointer with null and
            // never follows it, so it gives 0 for a cleared output and 1 for a marker left in
            // place.
            SAFEARRAY* array = Untouched<SAFEARRAY*>();
            const HRESULT hr = (p->*member)(1000, &array);
            out = Reading(array);
            return hr;
        };
    };
    methodRefused(
        Method<IIviDmmMeasurement>("IIviDmmMeasurement.FetchMultiPoint", points(&IIviDmmMeasurement::FetchMultiPoint)),
        measurement + "FetchMultiPoint");
    mapped(Method<IIviDmmMeasurement>("IIviDmmMeasurement.Read",
                                      [](IIviDmmMeasurement* p, double& out) { return p->Read(1000, &out); }));
    methodRefused(
        Method<IIviDmmMeasurement>("IIviDmmMeasurement.ReadMultiPoint", points(&IIviDmmMeasurement::ReadMultiPoint)),
        measurement + "ReadMultiPoint");
    methodRefused(Method<IIviDmmMeasurement>("IIviDmmMeasurement.SendSoftwareTrigger",
                                             [](IIviDmmMeasurement* p, double&) { return p->SendSoftwareTrigger(); }),
                  measurement + "SendSoftwareTrigger");
    // The flag is passed on as a number, and VARIANT_TRUE is -1: an over-range answer gives -1.0
    // and not 1.0, while VARIANT_FALSE gives 0.
    mapped(Method<IIviDmmMeasurement>("IIviDmmMeasurement.IsOverRange", [](IIviDmmMeasurement* p, double& out) {
        VARIANT_BOOL over = VARIANT_FALSE;
        const HRESULT hr = p->IsOverRange(1.0, &over);
        out = over;
        return hr;
    }));

    // IIviDmmTrigger
    notImplemented(Method<IIviDmmTrigger>("IIviDmmTrigger.Configure", [](IIviDmmTrigger* p, double&) {
        // Because this is a direct call and not a Put, the cast is needed simply because C++ does
        // not convert an integer to an enumeration by itself.
        return p->Configure(Enum<IviDmmTriggerSourceEnum>(1), 0.5);
    }));
    notImplemented(Put("IIviDmmTrigger.put_Slope", &IIviDmmTrigger::put_Slope, Enum<IviDmmTriggerSlopeEnum>(1)));
    notImplemented(Get("IIviDmmTrigger.get_Slope", &IIviDmmTrigger::get_Slope));
    const std::string noDelay = "Instrument does not support trigger delay.";
    // Delay is the one trigger property refused with an explanation, the same for get and put;
    // Slope and Source above and below are listed as not implemented.
    AddRefusedProperty(rows, Get("IIviDmmTrigger.get_Delay", &IIviDmmTrigger::get_Delay),
                       Put("IIviDmmTrigger.put_Delay", &IIviDmmTrigger::put_Delay, 0.5), "Delay", noDelay, noDelay);
    notImplemented(Put("IIviDmmTrigger.put_Source", &IIviDmmTrigger::put_Source, Enum<IviDmmTriggerSourceEnum>(2)));
    notImplemented(Get("IIviDmmTrigger.get_Source", &IIviDmmTrigger::get_Source));
    getter(Get("IIviDmmTrigger.get_MultiPoint", &IIviDmmTrigger::get_MultiPoint));

    // IIviDmmMultiPoint
    methodRefused(Method<IIviDmmMultiPoint>("IIviDmmMultiPoint.Configure",
                                            [](IIviDmmMultiPoint* p, double&) {
                                                return p->Configure(2, 3, Enum<IviDmmSampleTriggerEnum>(1), 0.25);
                                            }),
                  "MultiPoint_Configure");
    // Takes the property name and its spelled-out form separately, as they can differ:
    // "SampleCount" goes into the name field, while "Sample Count" gives "Instrument does not
    // support Multipoint Sample Count.".
    const auto multiPoint = [&rows](ClassMemberCall get, ClassMemberCall put, const std::string& property,
                                    const std::string& feature) {
        const std::string text = "Instrument does not support Multipoint " + feature + ".";
        AddRefusedProperty(rows, std::move(get), std::move(put), property, text, text);
    };
    multiPoint(Get("IIviDmmMultiPoint.get_MeasurementComplete", &IIviDmmMultiPoint::get_MeasurementComplete),
               Put("IIviDmmMultiPoint.put_MeasurementComplete", &IIviDmmMultiPoint::put_MeasurementComplete,
                   Enum<IviDmmMeasCompleteDestEnum>(2)),
               "MeasurementComplete", "Measurement Complete");
    // LONG{5} and not 5: the value must have exactly the type of the member's parameter, or the
    // deduction in Put finds two different types.
    multiPoint(Get("IIviDmmMultiPoint.get_Count", &IIviDmmMultiPoint::get_Count),
               Put("IIviDmmMultiPoint.put_Count", &IIviDmmMultiPoint::put_Count, LONG{5}), "Count", "Count");
    multiPoint(Get("IIviDmmMultiPoint.get_SampleCount", &IIviDmmMultiPoint::get_SampleCount),
               Put("IIviDmmMultiPoint.put_SampleCount", &IIviDmmMultiPoint::put_SampleCount, LONG{5}), "SampleCount",
               "Sample Count");
    multiPoint(Get("IIviDmmMultiPoint.get_SampleInterval", &IIviDmmMultiPoint::get_SampleInterval),
               Put("IIviDmmMultiPoint.put_SampleInterval", &IIviDmmMultiPoint::put_SampleInterval, 0.1),
               "SampleInterval", "Sample Interval");
    multiPoint(Get("IIviDmmMultiPoint.get_SampleTrigger", &IIviDmmMultiPoint::get_SampleTrigger),
               Put("IIviDmmMultiPoint.put_SampleTrigger", &IIviDmmMultiPoint::put_SampleTrigger,
                   Enum<IviDmmSampleTriggerEnum>(2)),
               "SampleTrigger", "Sample Trigger");

    // IIviDmmAC, IIviDmmAdvanced, IIviDmmFrequency
    methodRefused(Method<IIviDmmAC>("IIviDmmAC.ConfigureBandwidth",
                                    [](IIviDmmAC* p, double&) { return p->ConfigureBandwidth(20.0, 1.0e4); }),
                  "AC bandwidth cannot be configured");
    const std::string dependent = "Paramter dependent - Refer to user manual.";
    // Get and put are refused with different texts here and for FrequencyMin, which is why
    // AddRefusedProperty takes two. The order matters: the text for the get comes first.
    AddRefusedProperty(rows, Get("IIviDmmAC.get_FrequencyMax", &IIviDmmAC::get_FrequencyMax),
                       Put("IIviDmmAC.put_FrequencyMax", &IIviDmmAC::put_FrequencyMax, 1.0e4), "FrequencyMax",
                       dependent, "Maximum frequency cannot be set.");
    AddRefusedProperty(rows, Get("IIviDmmAC.get_FrequencyMin", &IIviDmmAC::get_FrequencyMin),
                       Put("IIviDmmAC.put_FrequencyMin", &IIviDmmAC::put_FrequencyMin, 20.0), "FrequencyMin", dependent,
                       "Minimum frequency cannot be set.");
    // This and the next two properties have a get row only, so they are added directly;
    // AddRefusedProperty would need a put as well.
    rows.push_back({Get("IIviDmmAdvanced.get_ActualRange", &IIviDmmAdvanced::get_ActualRange), Outside::PropertyRefused,
                    "ActualRange", "Actual range not supported."});
    rows.push_back({Get("IIviDmmAdvanced.get_ApertureTime", &IIviDmmAdvanced::get_ApertureTime),
                    Outside::PropertyRefused, "ApertureTime", "Aperture time not supported."});
    rows.push_back({Get("IIviDmmAdvanced.get_ApertureTimeUnits", &IIviDmmAdvanced::get_ApertureTimeUnits),
                    Outside::PropertyRefused, "ApertureTimeUnits", "Aperture time units not supported."});
    const std::string noAutoZero = "Auto-zero not supported.";
    AddRefusedProperty(rows, Get("IIviDmmAdvanced.get_AutoZero", &IIviDmmAdvanced::get_AutoZero),
                       Put("IIviDmmAdvanced.put_AutoZero", &IIviDmmAdvanced::put_AutoZero, Enum<IviDmmAutoZeroEnum>(1)),
                       "AutoZero", noAutoZero, noAutoZero);
    const std::string noPowerLine = "Power line frequency not supported.";
    AddRefusedProperty(rows, Get("IIviDmmAdvanced.get_PowerlineFrequency", &IIviDmmAdvanced::get_PowerlineFrequency),
                       Put("IIviDmmAdvanced.put_PowerlineFrequency", &IIviDmmAdvanced::put_PowerlineFrequency, 50.0),
                       "PowerlineFrequency", noPowerLine, noPowerLine);
    // The two halves of VoltageRange differ in kind: the put is refused, while the get below
    // answers. They are therefore two separate rows and not one refused pair.
    rows.push_back({Put("IIviDmmFrequency.put_VoltageRange", &IIviDmmFrequency::put_VoltageRange, 10.0),
                    Outside::PropertyRefused, "VoltageRange",
                    "Voltage range for frequency measurement not supported."});
    // The two empty strings only hold the places of name and text, so that -1.0 lands in the fifth
    // field, the number for the output. It is the same number that get_Range gives for auto range.
    rows.push_back({Get("IIviDmmFrequency.get_VoltageRange", &IIviDmmFrequency::get_VoltageRange), Outside::Answers, "",
                    "", -1.0});

    // IIviDmmTemperature and its three interfaces
    notImplemented(Put("IIviDmmTemperature.put_TransducerType", &IIviDmmTemperature::put_TransducerType,
                       Enum<IviDmmTransducerTypeEnum>(2)));
    notImplemented(Get("IIviDmmTemperature.get_TransducerType", &IIviDmmTemperature::get_TransducerType));
    // The three interfaces below the temperature one are handed out normally, even though the
    // members behind them are refused or not implemented in the rows that follow.
    getter(Get("IIviDmmTemperature.get_RTD", &IIviDmmTemperature::get_RTD));
    getter(Get("IIviDmmTemperature.get_Thermocouple", &IIviDmmTemperature::get_Thermocouple));
    getter(Get("IIviDmmTemperature.get_Thermistor", &IIviDmmTemperature::get_Thermistor));
    // The RTD members are listed as not implemented and so carry no text, unlike those of the
    // thermocouple and thermistor, which are refused with an explanation.
    notImplemented(Method<IIviDmmRTD>("IIviDmmRTD.Configure",
                                      [](IIviDmmRTD* p, double&) { return p->Configure(0.00385, 100.0); }));
    notImplemented(Put("IIviDmmRTD.put_Alpha", &IIviDmmRTD::put_Alpha, 0.00385));
    notImplemented(Get("IIviDmmRTD.get_Alpha", &IIviDmmRTD::get_Alpha));
    notImplemented(Put("IIviDmmRTD.put_Resistance", &IIviDmmRTD::put_Resistance, 100.0));
    notImplemented(Get("IIviDmmRTD.get_Resistance", &IIviDmmRTD::get_Resistance));
    const std::string noThermocouples = "Instrument does not support Thermocouples.";
    // One text serves the whole interface, but its place depends on the kind of row: third field
    // for this method, fourth for the properties, after their names.
    methodRefused(Method<IIviDmmThermocouple>("IIviDmmThermocouple.Configure",
                                              [](IIviDmmThermocouple* p, double&) {
                                                  return p->Configure(Enum<IviDmmThermocoupleTypeEnum>(1),
                                                                      Enum<IviDmmRefJunctionTypeEnum>(1));
                                              }),
                  noThermocouples);
    AddRefusedProperty(
        rows, Get("IIviDmmThermocouple.get_FixedRefJunction", &IIviDmmThermocouple::get_FixedRefJunction),
        Put("IIviDmmThermocouple.put_FixedRefJunction", &IIviDmmThermocouple::put_FixedRefJunction, 25.0),
        "FixedRefJunction", noThermocouples, noThermocouples);
    AddRefusedProperty(rows, Get("IIviDmmThermocouple.get_RefJunctionType", &IIviDmmThermocouple::get_RefJunctionType),
                       Put("IIviDmmThermocouple.put_RefJunctionType", &IIviDmmThermocouple::put_RefJunctionType,
                           Enum<IviDmmRefJunctionTypeEnum>(2)),
                       "RefJunctionType", noThermocouples, noThermocouples);
    AddRefusedProperty(
        rows, Get("IIviDmmThermocouple.get_Type", &IIviDmmThermocouple::get_Type),
        Put("IIviDmmThermocouple.put_Type", &IIviDmmThermocouple::put_Type, Enum<IviDmmThermocoupleTypeEnum>(2)),
        "Type", noThermocouples, noThermocouples);
    const std::string noThermistors = "Instrument does not support Thermistors.";
    // IIviDmmRTD has a Resistance property too. The name field is the same word for both, so only
    // the call's full name and interface tell such rows apart.
    AddRefusedProperty(rows, Get("IIviDmmThermistor.get_Resistance", &IIviDmmThermistor::get_Resistance),
                       Put("IIviDmmThermistor.put_Resistance", &IIviDmmThermistor::put_Resistance, 100.0), "Resistance",
                       noThermistors, noThermistors);
    return rows;
}

} // namespace

// The local static is built on the first call, and C++ makes that initialization happen once even
// with several threads. The reference stays valid until the program ends, and callers share one
// read-only table. Building it on demand also lets other static initializers use it without
// depending on their order.
const std::vector<ClassMember>& AllClassMembers()
{
    static const std::vector<ClassMember> rows = MakeRows();
    return rows;
}
