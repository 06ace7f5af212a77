// Vocabulary of the 7452/7452P simulator: what the meter is set to and what it measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dorvex::sim {

enum class Function {
    DcVolts,
    AcVolts,
    AcDcVolts,
    DcCurrent,
    AcCurrent,
    AcDcCurrent,
    Resistance2W,
    Resistance4W,
    Frequency,
    Capacitance,
    Continuity,
    Diode,
    Temperature
};

enum class SecondaryFunction {
    None,
    DcVolts,
    AcVolts,
    DcCurrent,
    AcCurrent,
    Frequency
};

enum class ReadingRate {
    Fast,
    Slow
};

// At most one processed measurement is active; a primary function change cancels it.
enum class ProcessedMode {
    None,
    Watts,
    VoltAmperes,
    Decibels,
    AxPlusB
};

enum class RtdSensor {
    D100,
    F100,
    PT100,
    PT385,
    PT3196
};

enum class TemperatureUnits {
    Celsius,
    Fahrenheit
};

// The physical quantities at the simulated input terminals.
enum class Quantity {
    DcVolts,
    AcVolts,
    DcCurrent,
    AcCurrent,
    Resistance,
    Frequency,
    Capacitance,
    ContinuityResistance,
    DiodeVolts,
    TemperatureCelsius
};
inline constexpr std::size_t kQuantityCount = 10;

// Numbers answered by "EER?", oldest first; 0 when the queue is empty.
enum class SimError : int {
    None = 0,
    UnknownCommand = 1,   // command error (0x20)
    InvalidParameter = 2, // command error (0x20): missing, extra or unreadable parameter
    OutOfRange = 3,       // execution error (0x10): parameter not valid for the setting
    NotAllowed = 4,       // execution error (0x10): not possible in the present state
    LineTooLong = 5,      // device-dependent error (0x08): input line dropped
};

// Standard event status register bits the meter sets.
inline constexpr std::uint8_t kEsrQueryError = 0x04;
inline constexpr std::uint8_t kEsrDeviceError = 0x08;
inline constexpr std::uint8_t kEsrExecutionError = 0x10;
inline constexpr std::uint8_t kEsrCommandError = 0x20;

struct SimIdentity {
    std::string manufacturer = "Brevalon";
    std::string model = "7452P";
    std::string serial = "SN000001";
    std::string firmware = "1.00";
};

// Everything "*RST" puts back; the defaults are the power-on state.
struct SimState {
    Function function = Function::DcVolts;
    std::string range; // range text as sent ("10V"); empty means automatic
    bool null = false;
    double nullOffset = 0.0;
    ReadingRate rate = ReadingRate::Slow;
    SecondaryFunction secondary = SecondaryFunction::None;
    std::string secondaryRange; // empty means automatic
    ProcessedMode processed = ProcessedMode::None;
    double wattsReference = 0.0;
    int dbReference = 0;
    double axbA = 1.0;
    double axbB = 0.0;
    int rtdWires = 2;
    RtdSensor rtdSensor = RtdSensor::PT385;
    TemperatureUnits temperatureUnits = TemperatureUnits::Celsius;
};

} // namespace dorvex::sim
