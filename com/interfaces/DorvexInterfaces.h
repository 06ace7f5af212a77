// The driver's own interfaces: IDorvex (the coclass's default interface) and the nine it leads to.
//
// IDorvex derives from IIviDriver; the other nine derive from IUnknown. Members stand in the order of the type
// library's tables, which is the binary contract with clients: do not reorder. A property's get comes before its
// put. Property accessors name their one parameter "val"; methods use the type library's parameter names.
#pragma once

#include <comrt/com.h>
#include <ivi/driver.h>

#include "com/interfaces/DorvexEnums.h"

struct IDorvexSystem;
struct IDorvexMeasurement;
struct IDorvexProcessedMeasurement;
struct IDorvexProcessedMeasurementWatts;
struct IDorvexProcessedMeasurementVA;
struct IDorvexProcessedMeasurementDB;
struct IDorvexProcessedMeasurementAXplusB;
struct IDorvexTemperature;
struct IDorvexTemperatureRTD;
struct IFormattedIO488; // VISA-COM formatted I/O, handed out by IDorvexSystem::get_DirectIO

// Primary and secondary configuration, the measurement state, and the way to the other driver interfaces.
struct IDorvex : IIviDriver {
    static constexpr IID iid = MakeGuid("{ADA5648A-F226-4584-957D-889D2E436302}");

    virtual HRESULT Configure(DorvexIviDmmFunctionEnum Function, DOUBLE Range) = 0;
    virtual HRESULT Continuity() = 0;
    virtual HRESULT Diode() = 0;
    virtual HRESULT Null(VARIANT_BOOL Enable) = 0;
    virtual HRESULT ReadingRate(DorvexReadingRateEnum Parameter) = 0;
    virtual HRESULT ConfigureSecondary(DorvexSecondaryFunctionEnum Function, DorvexSecondaryRangeEnum Range) = 0;
    virtual HRESULT ConfigurePrimary(DorvexIviDmmFunctionEnum Function, DorvexRangeEnum Range) = 0;
    virtual HRESULT Configure2(DorvexSecondaryFunctionEnum Function, DOUBLE Range) = 0;
    virtual HRESULT get_System(IDorvexSystem** val) = 0;
    virtual HRESULT get_PrimaryFunction(DorvexIviDmmFunctionEnum* val) = 0;
    virtual HRESULT put_PrimaryFunction(DorvexIviDmmFunctionEnum val) = 0;
    virtual HRESULT get_Measurement(IDorvexMeasurement** val) = 0;
    virtual HRESULT get_PrimaryRange(DorvexRangeEnum* val) = 0;
    virtual HRESULT put_PrimaryRange(DorvexRangeEnum val) = 0;
    virtual HRESULT get_SecondaryFunction(DorvexSecondaryFunctionEnum* val) = 0;
    virtual HRESULT put_SecondaryFunction(DorvexSecondaryFunctionEnum val) = 0;
    virtual HRESULT get_RangeDCVolts(DOUBLE* val) = 0;
    virtual HRESULT put_RangeDCVolts(DOUBLE val) = 0;
    virtual HRESULT get_RangeACVolts(DOUBLE* val) = 0;
    virtual HRESULT put_RangeACVolts(DOUBLE val) = 0;
    virtual HRESULT get_RangeDCCurrent(DOUBLE* val) = 0;
    virtual HRESULT put_RangeDCCurrent(DOUBLE val) = 0;
    virtual HRESULT get_RangeACCurrent(DOUBLE* val) = 0;
    virtual HRESULT put_RangeACCurrent(DOUBLE val) = 0;
    virtual HRESULT get_Range2WResistance(DOUBLE* val) = 0;
    virtual HRESULT put_Range2WResistance(DOUBLE val) = 0;
    virtual HRESULT get_Range4WResistance(DOUBLE* val) = 0;
    virtual HRESULT put_Range4WResistance(DOUBLE val) = 0;
    virtual HRESULT get_RangeFrequency(DOUBLE* val) = 0;
    virtual HRESULT put_RangeFrequency(DOUBLE val) = 0;
    virtual HRESULT get_RangeCapacitance(DOUBLE* val) = 0;
    virtual HRESULT put_RangeCapacitance(DOUBLE val) = 0;
    virtual HRESULT get_ProcessedMeasurement(IDorvexProcessedMeasurement** val) = 0;
    virtual HRESULT get_Temperature(IDorvexTemperature** val) = 0;
};
inline constexpr const IID& IID_IDorvex = IDorvex::iid;

// Direct I/O beside the driver's own traffic. Byte arrays are one-dimensional SAFEARRAYs of VT_UI1.
// The time-out is read-only.
struct IDorvexSystem : IUnknown {
    static constexpr IID iid = MakeGuid("{C45F3400-133A-47A9-85BC-E53F26ACDDCA}");

    virtual HRESULT ReadBytes(SAFEARRAY** Val) = 0;
    virtual HRESULT ReadString(BSTR* Val) = 0;
    virtual HRESULT WriteBytes(SAFEARRAY** Buffer, LONGLONG* Val) = 0;
    virtual HRESULT WriteString(BSTR Data) = 0;
    virtual HRESULT get_IOTimeout(LONG* val) = 0;
    virtual HRESULT get_DirectIO(IFormattedIO488** val) = 0;
    virtual HRESULT get_SerialNumber(BSTR* val) = 0;
};
inline constexpr const IID& IID_IDorvexSystem = IDorvexSystem::iid;

// Readings of the primary and secondary measurement and the over-range test.
struct IDorvexMeasurement : IUnknown {
    static constexpr IID iid = MakeGuid("{DAF2F816-9235-43A3-8F38-78A0B95605C4}");

    virtual HRESULT IsOverRange(DOUBLE MeasurementValue, VARIANT_BOOL* Val) = 0;
    virtual HRESULT Read(DOUBLE MaxTimeMilliseconds, DOUBLE* Val) = 0;
    virtual HRESULT ReadSecondary(DOUBLE* Val) = 0;
};
inline constexpr const IID& IID_IDorvexMeasurement = IDorvexMeasurement::iid;

// The way to the four processed measurements.
struct IDorvexProcessedMeasurement : IUnknown {
    static constexpr IID iid = MakeGuid("{A70183DF-EA49-496F-81AB-C5A26E374234}");

    virtual HRESULT get_Watts(IDorvexProcessedMeasurementWatts** val) = 0;
    virtual HRESULT get_VA(IDorvexProcessedMeasurementVA** val) = 0;
    virtual HRESULT get_DB(IDorvexProcessedMeasurementDB** val) = 0;
    virtual HRESULT get_AXplusB(IDorvexProcessedMeasurementAXplusB** val) = 0;
};
inline constexpr const IID& IID_IDorvexProcessedMeasurement = IDorvexProcessedMeasurement::iid;

struct IDorvexProcessedMeasurementWatts : IUnknown {
    static constexpr IID iid = MakeGuid("{5BA044B5-8708-4CAF-88CB-65F7E8BCE7B6}");

    virtual HRESULT CancelWatts() = 0;
    virtual HRESULT ConfigureWatts(DOUBLE ReferenceImpedance) = 0;
    virtual HRESULT MeasureWatts(DOUBLE* Val) = 0;
};
inline constexpr const IID& IID_IDorvexProcessedMeasurementWatts = IDorvexProcessedMeasurementWatts::iid;

struct IDorvexProcessedMeasurementVA : IUnknown {
    static constexpr IID iid = MakeGuid("{0C46297A-2FA2-4B9D-8F5A-71CDF8F6019A}");

    virtual HRESULT CancelVA() = 0;
    virtual HRESULT ConfigureVA() = 0;
    virtual HRESULT MeasureVA(DOUBLE* Val) = 0;
};
inline constexpr const IID& IID_IDorvexProcessedMeasurementVA = IDorvexProcessedMeasurementVA::iid;

// The dB result is read with IDorvexMeasurement::Read. The reference impedance is a 16-bit integer.
struct IDorvexProcessedMeasurementDB : IUnknown {
    static constexpr IID iid = MakeGuid("{14A2BAAB-B560-4523-A540-B086CE65323C}");

    virtual HRESULT CancelDB() = 0;
    virtual HRESULT ConfigureDB(SHORT ReferenceImpedance) = 0;
};
inline constexpr const IID& IID_IDorvexProcessedMeasurementDB = IDorvexProcessedMeasurementDB::iid;

// The Ax + B result is read with IDorvexMeasurement::Read.
struct IDorvexProcessedMeasurementAXplusB : IUnknown {
    static constexpr IID iid = MakeGuid("{7634E79D-43F0-490F-A75F-0A5B517AF395}");

    virtual HRESULT CancelAXplusB() = 0;
    virtual HRESULT ConfigureAXplusB(DOUBLE AXplusB_A, DOUBLE AXplusB_B) = 0;
};
inline constexpr const IID& IID_IDorvexProcessedMeasurementAXplusB = IDorvexProcessedMeasurementAXplusB::iid;

// The way to RTD temperature measurement.
struct IDorvexTemperature : IUnknown {
    static constexpr IID iid = MakeGuid("{9C746F01-8CAE-4F5C-87B9-DE11005BF2FB}");

    virtual HRESULT get_RTD(IDorvexTemperatureRTD** val) = 0;
};
inline constexpr const IID& IID_IDorvexTemperature = IDorvexTemperature::iid;

struct IDorvexTemperatureRTD : IUnknown {
    static constexpr IID iid = MakeGuid("{9CFDE0FD-33CD-4BEA-80D4-8B50C651A5F5}");

    virtual HRESULT ConfigureRTD_2W(DorvexRTDSensorTypeEnum RTDSensorType, DorvexTemperatureUnitsEnum Units) = 0;
    virtual HRESULT ConfigureRTD_4W(DorvexRTDSensorTypeEnum RTDSensorType, DorvexTemperatureUnitsEnum Units) = 0;
};
inline constexpr const IID& IID_IDorvexTemperatureRTD = IDorvexTemperatureRTD::iid;
