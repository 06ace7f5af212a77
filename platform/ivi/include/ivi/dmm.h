// The IviDmm class interfaces: the root IIviDmm and its extension interfaces.
//
// IIviDmm derives from IIviDriver; every other interface derives from IUnknown. Members stand in the order of the
// type library's tables, which is the binary contract with clients: do not reorder. In these interfaces a
// property's put comes before its get.
#pragma once

#include <comrt/com.h>
#include <ivi/dmm_enums.h>
#include <ivi/driver.h>

struct IIviDmmAC;
struct IIviDmmAdvanced;
struct IIviDmmFrequency;
struct IIviDmmMeasurement;
struct IIviDmmTemperature;
struct IIviDmmRTD;
struct IIviDmmThermocouple;
struct IIviDmmThermistor;
struct IIviDmmTrigger;
struct IIviDmmMultiPoint;

// The IviDmm type library, which other type libraries import.
inline constexpr GUID LIBID_IviDmmLib = MakeGuid("{47ED5122-A398-11D4-BA58-000064657374}");
inline constexpr WORD kIviDmmLibMajorVersion = 3;
inline constexpr WORD kIviDmmLibMinorVersion = 0;

// Function, range and resolution, and the way to the extension interfaces.
struct IIviDmm : IIviDriver {
    static constexpr IID iid = MakeGuid("{47ED51E8-A398-11D4-BA58-000064657374}");

    virtual HRESULT Configure(IviDmmFunctionEnum Function, DOUBLE Range, DOUBLE Resolution) = 0;
    virtual HRESULT put_Function(IviDmmFunctionEnum val) = 0;
    virtual HRESULT get_Function(IviDmmFunctionEnum* val) = 0;
    virtual HRESULT put_Range(DOUBLE val) = 0;
    virtual HRESULT get_Range(DOUBLE* val) = 0;
    virtual HRESULT put_Resolution(DOUBLE val) = 0;
    virtual HRESULT get_Resolution(DOUBLE* val) = 0;
    virtual HRESULT get_AC(IIviDmmAC** val) = 0;
    virtual HRESULT get_Advanced(IIviDmmAdvanced** val) = 0;
    virtual HRESULT get_Frequency(IIviDmmFrequency** val) = 0;
    virtual HRESULT get_Measurement(IIviDmmMeasurement** val) = 0;
    virtual HRESULT get_Temperature(IIviDmmTemperature** val) = 0;
    virtual HRESULT get_Trigger(IIviDmmTrigger** val) = 0;
};
inline constexpr const IID& IID_IIviDmm = IIviDmm::iid;

// AC measurement: the signal's frequency band.
struct IIviDmmAC : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51EC-A398-11D4-BA58-000064657374}");

    virtual HRESULT ConfigureBandwidth(DOUBLE MinFreq, DOUBLE MaxFreq) = 0;
    virtual HRESULT put_FrequencyMax(DOUBLE val) = 0;
    virtual HRESULT get_FrequencyMax(DOUBLE* val) = 0;
    virtual HRESULT put_FrequencyMin(DOUBLE val) = 0;
    virtual HRESULT get_FrequencyMin(DOUBLE* val) = 0;
};
inline constexpr const IID& IID_IIviDmmAC = IIviDmmAC::iid;

// Actual range, aperture, auto-zero and power-line frequency.
struct IIviDmmAdvanced : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51ED-A398-11D4-BA58-000064657374}");

    virtual HRESULT get_ActualRange(DOUBLE* val) = 0;
    virtual HRESULT get_ApertureTime(DOUBLE* val) = 0;
    virtual HRESULT get_ApertureTimeUnits(IviDmmApertureTimeUnitsEnum* val) = 0;
    virtual HRESULT put_AutoZero(IviDmmAutoZeroEnum val) = 0;
    virtual HRESULT get_AutoZero(IviDmmAutoZeroEnum* val) = 0;
    virtual HRESULT put_PowerlineFrequency(DOUBLE val) = 0;
    virtual HRESULT get_PowerlineFrequency(DOUBLE* val) = 0;
};
inline constexpr const IID& IID_IIviDmmAdvanced = IIviDmmAdvanced::iid;

// Frequency measurement: the voltage range of the measured signal.
struct IIviDmmFrequency : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51EE-A398-11D4-BA58-000064657374}");

    virtual HRESULT put_VoltageRange(DOUBLE val) = 0;
    virtual HRESULT get_VoltageRange(DOUBLE* val) = 0;
};
inline constexpr const IID& IID_IIviDmmFrequency = IIviDmmFrequency::iid;

// Taking readings: initiate and fetch, read, multipoint arrays (one-dimensional SAFEARRAYs of DOUBLE), over-range.
struct IIviDmmMeasurement : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51E9-A398-11D4-BA58-000064657374}");

    virtual HRESULT Initiate() = 0;
    virtual HRESULT Abort() = 0;
    virtual HRESULT Fetch(LONG MaxTimeMilliseconds, DOUBLE* val) = 0;
    virtual HRESULT FetchMultiPoint(LONG MaxTimeMilliseconds, SAFEARRAY** val) = 0;
    virtual HRESULT Read(LONG MaxTimeMilliseconds, DOUBLE* val) = 0;
    virtual HRESULT ReadMultiPoint(LONG MaxTimeMilliseconds, SAFEARRAY** val) = 0;
    virtual HRESULT SendSoftwareTrigger() = 0;
    virtual HRESULT IsOverRange(DOUBLE MeasurementValue, VARIANT_BOOL* val) = 0;
};
inline constexpr const IID& IID_IIviDmmMeasurement = IIviDmmMeasurement::iid;

// Temperature measurement: the transducer and the way to its three kinds.
struct IIviDmmTemperature : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51EF-A398-11D4-BA58-000064657374}");

    virtual HRESULT put_TransducerType(IviDmmTransducerTypeEnum val) = 0;
    virtual HRESULT get_TransducerType(IviDmmTransducerTypeEnum* val) = 0;
    virtual HRESULT get_RTD(IIviDmmRTD** val) = 0;
    virtual HRESULT get_Thermocouple(IIviDmmThermocouple** val) = 0;
    virtual HRESULT get_Thermistor(IIviDmmThermistor** val) = 0;
};
inline constexpr const IID& IID_IIviDmmTemperature = IIviDmmTemperature::iid;

// Resistance temperature device.
struct IIviDmmRTD : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51F0-A398-11D4-BA58-000064657374}");

    virtual HRESULT Configure(DOUBLE Alpha, DOUBLE Resistance) = 0;
    virtual HRESULT put_Alpha(DOUBLE val) = 0;
    virtual HRESULT get_Alpha(DOUBLE* val) = 0;
    virtual HRESULT put_Resistance(DOUBLE val) = 0;
    virtual HRESULT get_Resistance(DOUBLE* val) = 0;
};
inline constexpr const IID& IID_IIviDmmRTD = IIviDmmRTD::iid;

// Thermocouple: its type and reference junction.
struct IIviDmmThermocouple : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51F1-A398-11D4-BA58-000064657374}");

    virtual HRESULT Configure(IviDmmThermocoupleTypeEnum Type, IviDmmRefJunctionTypeEnum RefJunctionType) = 0;
    virtual HRESULT put_FixedRefJunction(DOUBLE val) = 0;
    virtual HRESULT get_FixedRefJunction(DOUBLE* val) = 0;
    virtual HRESULT put_RefJunctionType(IviDmmRefJunctionTypeEnum val) = 0;
    virtual HRESULT get_RefJunctionType(IviDmmRefJunctionTypeEnum* val) = 0;
    virtual HRESULT put_Type(IviDmmThermocoupleTypeEnum val) = 0;
    virtual HRESULT get_Type(IviDmmThermocoupleTypeEnum* val) = 0;
};
inline constexpr const IID& IID_IIviDmmThermocouple = IIviDmmThermocouple::iid;

// Thermistor.
struct IIviDmmThermistor : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51F2-A398-11D4-BA58-000064657374}");

    virtual HRESULT put_Resistance(DOUBLE val) = 0;
    virtual HRESULT get_Resistance(DOUBLE* val) = 0;
};
inline constexpr const IID& IID_IIviDmmThermistor = IIviDmmThermistor::iid;

// Trigger source, slope and delay, and the way to multipoint acquisition.
struct IIviDmmTrigger : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51EA-A398-11D4-BA58-000064657374}");

    virtual HRESULT Configure(IviDmmTriggerSourceEnum TriggerSource, DOUBLE TriggerDelay) = 0;
    virtual HRESULT put_Slope(IviDmmTriggerSlopeEnum val) = 0;
    virtual HRESULT get_Slope(IviDmmTriggerSlopeEnum* val) = 0;
    virtual HRESULT put_Delay(DOUBLE val) = 0;
    virtual HRESULT get_Delay(DOUBLE* val) = 0;
    virtual HRESULT put_Source(IviDmmTriggerSourceEnum val) = 0;
    virtual HRESULT get_Source(IviDmmTriggerSourceEnum* val) = 0;
    virtual HRESULT get_MultiPoint(IIviDmmMultiPoint** val) = 0;
};
inline constexpr const IID& IID_IIviDmmTrigger = IIviDmmTrigger::iid;

// Multipoint acquisition: trigger and sample counts, sample trigger and interval, completion signal.
struct IIviDmmMultiPoint : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED51EB-A398-11D4-BA58-000064657374}");

    virtual HRESULT Configure(LONG TriggerCount, LONG SampleCount, IviDmmSampleTriggerEnum SampleTrigger,
                              DOUBLE SampleInterval) = 0;
    virtual HRESULT put_MeasurementComplete(IviDmmMeasCompleteDestEnum val) = 0;
    virtual HRESULT get_MeasurementComplete(IviDmmMeasCompleteDestEnum* val) = 0;
    virtual HRESULT put_Count(LONG val) = 0;
    virtual HRESULT get_Count(LONG* val) = 0;
    virtual HRESULT put_SampleCount(LONG val) = 0;
    virtual HRESULT get_SampleCount(LONG* val) = 0;
    virtual HRESULT put_SampleInterval(DOUBLE val) = 0;
    virtual HRESULT get_SampleInterval(DOUBLE* val) = 0;
    virtual HRESULT put_SampleTrigger(IviDmmSampleTriggerEnum val) = 0;
    virtual HRESULT get_SampleTrigger(IviDmmSampleTriggerEnum* val) = 0;
};
inline constexpr const IID& IID_IIviDmmMultiPoint = IIviDmmMultiPoint::iid;
