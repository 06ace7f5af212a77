/*
 * Splits a line at semicolons, runs each unit through lookup tables and joins the replies. A unit
 * is tried first as a canned reply, then by Execute as a measuring function, a second-display
 * function or a fixed handler. Setting commands only change state_; queries compute their readings
 * from it and from fresh samples of signal_. Rejected commands go through InjectError into the
 * status bits and the error queue, which later queries drain. Selecting a function drops null,
 * second display and processed mode, so those have to be set after the function.
 */
#include "sim/SimInstrument.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <type_traits>

#include "sim/SimTables.h"

namespace dorvex::sim {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Builds the key form of canned_: outer blanks go and letters are raised, but inner spacing stays,
// so "DB 600" and "DB  600" are different keys.
std::string UpperTrimmed(std::string_view text)
{
    std::string key(Trim(text));
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Runs of blanks count as one separator, so "VDC  10V" gives "VDC" and "10V", and blank text gives
// an empty list. The words are views into the text and must not outlive it.
std::vector<std::string_view> SplitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    while (true) {
        while (!text.empty() && IsBlank(text.front()))
            text.remove_prefix(1);
        if (text.empty())
            return words;
        // The last word has no blank after it; min turns npos into the remaining length.
        const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
}

// A leading '+' is allowed (from_chars does not take one); the whole word must be the number.
template <typename T>
std::optional<T> ParseNumber(std::string_view word)
{
    // Only one plus is removed, and only before something other than a sign: "+5" becomes "5",
    // while "+-5" keeps its plus and is then refused by from_chars.
    if (word.size() > 1 && word.front() == '+' && word[1] != '-' && word[1] != '+')
        word.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Rejects trailing text such as "5V" as well as values that do not fit T, such as "1e999" for
    // a double.
    if (error != std::errc{} || end != word.data() + word.size())
        return std::nullopt;
    // from_chars reads "inf" and "nan" as valid floating-point text, so they are filtered here.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

// Groups errors into the bits that "*ESR?" reports. None maps to 0, which lets InjectError apply
// the result without a test.
std::uint8_t StatusBitOf(SimError error)
{
    switch (error) {
    case SimError::UnknownCommand:
    case SimError::InvalidParameter:
        return kEsrCommandError;
    case SimError::OutOfRange:
    case SimError::NotAllowed:
        return kEsrExecutionError;
    case SimError::LineTooLong:
        return kEsrDeviceError;
    case SimError::None:
        break;
    }
    return 0;
}

} // namespace

SimInstrument::SimInstrument(SimIdentity identity, std::uint64_t seed) : identity_(std::move(identity)), signal_(seed)
{}

// Handles the units from left to right, so a setting affects the queries after it in the same
// line. A unit that fails adds no separator of its own, and the units after it still run.
std::optional<std::string> SimInstrument::ProcessLine(std::string_view line)
{
    std::optional<std::string> joined;
    while (true) {
        const std::size_t end = std::min(line.find(';'), line.size());
        const std::string_view unit = Trim(line.substr(0, end));
        // Empty units, as in "VDC;;READ?" or after a final semicolon, are skipped without an
        // error. Execute depends on this, since it takes the first word unchecked.
        if (!unit.empty()) {
            std::optional<std::string> reply;
            // Checked before Execute, so a canned command changes no state and may even be one the
            // tables do not know.
            if (auto canned = canned_.find(UpperTrimmed(unit)); canned != canned_.end()) {
                reply = canned->second;
            } else {
                reply = Execute(unit);
            }
            // A queued text is used up only by a unit that produced a reply, canned ones included.
            // "SPEED FAST" leaves the queue alone, and so does a command rejected through Fail.
            if (reply && !queued_.empty()) {
                reply = std::move(queued_.front());
                queued_.pop_front();
            }
            if (reply)
                joined = joined ? *joined + ';' + *reply : *reply;
        }
        // Reached when no semicolon was left; otherwise the unit and its semicolon are cut off and
        // the loop goes on.
        if (end == line.size())
            return joined;
        line.remove_prefix(end + 1);
    }
}

void SimInstrument::ReportOversizedLine()
{
    InjectError(SimError::LineTooLong);
}

void SimInstrument::InjectError(SimError error)
{
    // Set before the capacity test, so an error that no longer fits in the queue still shows in
    // the status byte.
    esr_ |= StatusBitOf(error);
    // A full queue keeps the oldest errors: they are the ones that explain what went wrong first.
    if (error != SimError::None && errors_.size() < kErrorQueueCapacity)
        errors_.push_back(static_cast<int>(error));
}

void SimInstrument::SetCannedReply(std::string command, std::string reply)
{
    // The key must be made the same way as in ProcessLine or the entry would never match. A second
    // call for the same command replaces the reply.
    canned_[UpperTrimmed(command)] = std::move(reply);
}

// Records the error and gives back the empty reply, so a handler can reject a command in one
// return statement.
std::optional<std::string> SimInstrument::Fail(SimError error)
{
    InjectError(error);
    return std::nullopt;
}

// Built once, on the first call, and shared by all instances, because the entries are member
// pointers that Execute binds to the current object. Headers are compared whole, so "WATTS" and
// "WATTS?" are separate entries.
const std::vector<SimInstrument::HandlerEntry>& SimInstrument::Handlers()
{
    static const std::vector<HandlerEntry> handlers{
        {"*IDN?", 0, &SimInstrument::Identify},
        {"*CLS", 0, &SimInstrument::ClearStatus},
        {"*ESR?", 0, &SimInstrument::EventStatusQuery},
        {"*RST", 0, &SimInstrument::Reset},
        {"*OPC?", 0, &SimInstrument::OperationComplete},
        {"EER?", 0, &SimInstrument::ErrorQuery},
        {"NULL", 0, &SimInstrument::NullOn},
        {"NULLOFF", 0, &SimInstrument::NullOff},
        {"SPEED", 1, &SimInstrument::Speed},
        {"READ?", 0, &SimInstrument::Read},
        {"READ2?", 0, &SimInstrument::ReadSecondary},
        {"WATTS", 1, &SimInstrument::Watts},
        {"VA", 0, &SimInstrument::VoltAmperes},
        {"DB", 1, &SimInstrument::Decibels},
        {"DBOFF", 0, &SimInstrument::DecibelsOff},
        {"AXB", 2, &SimInstrument::AxPlusB},
        {"CANCEL", 0, &SimInstrument::Cancel},
        {"WATTS?", 0, &SimInstrument::WattsQuery},
        {"VA?", 0, &SimInstrument::VoltAmperesQuery},
        {"2WTEMP", 2, &SimInstrument::Rtd2W},
        {"4WTEMP", 2, &SimInstrument::Rtd4W},
    };
    return handlers;
}

std::optional<std::string> SimInstrument::Execute(std::string_view unit)
{
    const std::vector<std::string_view> words = SplitWords(unit);
    // The header and arguments are views into the line being processed, so a handler has to copy
    // any text it wants to keep in state_.
    const Command command{words.front(), {words.begin() + 1, words.end()}};
    // Functions and second-display functions take an optional range and check their own argument
    // count; the handlers further down have a fixed count that is checked here.
    if (const FunctionEntry* function = FindFunction(command.header))
        return SelectFunction(function->function, command);
    if (const SecondaryEntry* secondary = FindSecondary(command.header)) {
        return SelectSecondary(secondary->function, command);
    }
    for (const HandlerEntry& entry : Handlers()) {
        if (!EqualsNoCase(entry.header, command.header))
            continue;
        // The count must match exactly before the call, because handlers index args without a test
        // of their own.
        if (command.args.size() != entry.argCount)
            return Fail(SimError::InvalidParameter);
        return (this->*entry.handler)(command);
    }
    return Fail(SimError::UnknownCommand);
}

// --- configuration ------------------------------------------------------------------------------------------

std::optional<std::string> SimInstrument::SelectFunction(Function function, const Command& command)
{
    // Without an argument the range stays empty, which MeasurePrimary takes as the limit of the
    // whole function instead of one range.
    if (command.args.size() > 1)
        return Fail(SimError::InvalidParameter);
    std::string range;
    if (command.args.size() == 1) {
        const RangeEntry* info = FindRange(Describe(function).ranges, command.args[0]);
        // A range that some other function has is out of range, an unknown word is invalid: "VDC
        // 750V" gives OutOfRange because 750V is an AC range, "VDC ABC" gives InvalidParameter.
        if (!info)
            return Fail(IsAnyRangeText(command.args[0]) ? SimError::OutOfRange : SimError::InvalidParameter);
        // Stores the table's spelling, so "10v" is kept as "10V".
        range = info->text;
    }
    // Comes after all checks, so a rejected command leaves the previous function and its settings
    // in force.
    ApplyFunction(function, std::move(range));
    return std::nullopt;
}

// Settings that depend on the measured quantity are dropped, since a null offset in volts means
// nothing in ohms. The reading rate and the RTD settings survive. Selecting the current function
// again clears them just the same.
void SimInstrument::ApplyFunction(Function function, std::string range)
{
    state_.function = function;
    state_.range = std::move(range);
    state_.null = false;
    state_.nullOffset = 0.0;
    state_.secondary = SecondaryFunction::None;
    state_.secondaryRange.clear();
    state_.processed = ProcessedMode::None;
}

bool SimInstrument::IsPrimary(std::initializer_list<Function> functions) const
{
    return std::ranges::find(functions, state_.function) != functions.end();
}

std::optional<std::string> SimInstrument::SelectSecondary(SecondaryFunction function, const Command& command)
{
    if (command.args.size() > 1)
        return Fail(SimError::InvalidParameter);
    const SecondaryEntry& info = Describe(function);
    std::string range;
    if (command.args.size() == 1) {
        const RangeEntry* fixed = FindRange(info.ranges, command.args[0]);
        // Checked before the combination below, so with DC volts as primary "VDC2 10V" reports
        // OutOfRange, not NotAllowed.
        if (!fixed)
            return Fail(IsAnyRangeText(command.args[0]) ? SimError::OutOfRange : SimError::InvalidParameter);
        range = fixed->text;
    }
    // The second display cannot repeat the primary measurement; frequency rides only on an AC signal.
    bool allowed = true;
    // Only the identical function is excluded: with AcDcVolts as primary both VDC2 and VAC2 are
    // accepted. Frequency needs a pure AC primary, so AcDcVolts does not qualify.
    switch (function) {
    case SecondaryFunction::DcVolts:
        allowed = !IsPrimary({Function::DcVolts});
        break;
    case SecondaryFunction::AcVolts:
        allowed = !IsPrimary({Function::AcVolts});
        break;
    case SecondaryFunction::DcCurrent:
        allowed = !IsPrimary({Function::DcCurrent});
        break;
    case SecondaryFunction::AcCurrent:
        allowed = !IsPrimary({Function::AcCurrent});
        break;
    case SecondaryFunction::Frequency:
        allowed = IsPrimary({Function::AcVolts, Function::AcCurrent});
        break;
    case SecondaryFunction::None:
        break;
    }
    if (!allowed)
        return Fail(SimError::NotAllowed);
    // Function and range are stored together, so a stored range text is known to exist in the
    // table of the stored function. ReadSecondary relies on that.
    state_.secondary = function;
    state_.secondaryRange = std::move(range);
    return std::nullopt;
}

// Takes a fresh raw reading as the offset. An earlier offset is not included, so repeating the
// command replaces it instead of adding to it.
std::optional<std::string> SimInstrument::NullOn(const Command&)
{
    const PrimaryReading reading = MeasurePrimary();
    state_.null = true;
    // An overloaded value is no usable reference, so null is switched on with offset 0 and
    // readings stay unshifted.
    state_.nullOffset = reading.overload ? 0.0 : reading.value;
    return std::nullopt;
}

std::optional<std::string> SimInstrument::NullOff(const Command&)
{
    state_.null = false;
    state_.nullOffset = 0.0;
    return std::nullopt;
}

std::optional<std::string> SimInstrument::Speed(const Command& command)
{
    if (EqualsNoCase(command.args[0], "FAST")) {
        state_.rate = ReadingRate::Fast;
    } else if (EqualsNoCase(command.args[0], "SLOW")) {
        state_.rate = ReadingRate::Slow;
    } else {
        return Fail(SimError::InvalidParameter);
    }
    return std::nullopt;
}

std::optional<std::string> SimInstrument::Rtd2W(const Command& command)
{
    return Rtd(2, command);
}
std::optional<std::string> SimInstrument::Rtd4W(const Command& command)
{
    return Rtd(4, command);
}

// Common part of the two- and four-wire commands. Both words are parsed before anything changes,
// so one bad word leaves the old function active.
std::optional<std::string> SimInstrument::Rtd(int wires, const Command& command)
{
    const std::optional<RtdSensor> sensor = ParseRtdSensor(command.args[0]);
    const std::optional<TemperatureUnits> units = ParseTemperatureUnits(command.args[1]);
    if (!sensor || !units)
        return Fail(SimError::InvalidParameter);
    // Passes an empty range because temperature has no range table, and resets null, second
    // display and processed mode as any other function change does.
    ApplyFunction(Function::Temperature, {});
    state_.rtdWires = wires;
    state_.rtdSensor = *sensor;
    state_.temperatureUnits = *units;
    return std::nullopt;
}

// --- processed measurements ---------------------------------------------------------------------------------

std::optional<std::string> SimInstrument::Watts(const Command& command)
{
    const std::optional<double> reference = ParseNumber<double>(command.args[0]);
    if (!reference)
        return Fail(SimError::InvalidParameter);
    // Keeps the divisor in WattsQuery positive. The value is judged before the function, so "WATTS
    // 0" reports OutOfRange even while measuring current.
    if (*reference <= 0.0)
        return Fail(SimError::OutOfRange);
    if (!IsPrimary({Function::DcVolts, Function::AcVolts}))
        return Fail(SimError::NotAllowed);
    state_.processed = ProcessedMode::Watts;
    state_.wattsReference = *reference;
    return std::nullopt;
}

std::optional<std::string> SimInstrument::VoltAmperes(const Command&)
{
    // The mode is entered only from DC or AC volts and ends when a function is selected, so
    // VoltAmperesQuery has just these two cases to tell apart.
    if (!IsPrimary({Function::DcVolts, Function::AcVolts}))
        return Fail(SimError::NotAllowed);
    state_.processed = ProcessedMode::VoltAmperes;
    return std::nullopt;
}

std::optional<std::string> SimInstrument::Decibels(const Command& command)
{
    // Parsed as an integer, so "600.0" is an invalid parameter.
    const std::optional<int> reference = ParseNumber<int>(command.args[0]);
    if (!reference)
        return Fail(SimError::InvalidParameter);
    if (!IsPrimary({Function::AcVolts}))
        return Fail(SimError::NotAllowed);
    // Only listed impedances pass, and none of them is zero, so Read can divide by the reference.
    // The function is checked first: "DB 601" gives NotAllowed on DC volts and OutOfRange on AC
    // volts.
    if (!IsDbReference(*reference))
        return Fail(SimError::OutOfRange);
    state_.processed = ProcessedMode::Decibels;
    state_.dbReference = *reference;
    return std::nullopt;
}

// Ends decibels only and leaves another processed mode running; Cancel is the counterpart for the
// other modes.
std::optional<std::string> SimInstrument::DecibelsOff(const Command&)
{
    if (state_.processed == ProcessedMode::Decibels)
        state_.processed = ProcessedMode::None;
    return std::nullopt;
}

// Has no function check, so the scaling works on any primary measurement. It takes the place of
// the processed mode that was active.
std::optional<std::string> SimInstrument::AxPlusB(const Command& command)
{
    const std::optional<double> a = ParseNumber<double>(command.args[0]);
    const std::optional<double> b = ParseNumber<double>(command.args[1]);
    if (!a || !b)
        return Fail(SimError::InvalidParameter);
    state_.processed = ProcessedMode::AxPlusB;
    state_.axbA = *a;
    state_.axbB = *b;
    return std::nullopt;
}

std::optional<std::string> SimInstrument::Cancel(const Command&)
{
    // Decibels stay on here; they end with DBOFF, another processed mode, a function change or a
    // reset.
    if (state_.processed != ProcessedMode::Decibels)
        state_.processed = ProcessedMode::None;
    return std::nullopt;
}

// --- readings -----------------------------------------------------------------------------------------------

SimInstrument::PrimaryReading SimInstrument::MeasurePrimary()
{
    // Samples the input for the active function and tests it against the limit, without null or
    // processing. Each call draws new noise, so two calls in a row differ slightly.
    const FunctionEntry& info = Describe(state_.function);
    double value = 0.0;
    switch (state_.function) {
    case Function::DcVolts:
        value = signal_.Sample(Quantity::DcVolts);
        break;
    case Function::AcVolts:
        value = signal_.Sample(Quantity::AcVolts);
        break;
    case Function::AcDcVolts:
        // Combines both parts as the root of the sum of squares: 3 V DC with 4 V AC reads 5 V.
        value = std::hypot(signal_.Sample(Quantity::DcVolts), signal_.Sample(Quantity::AcVolts));
        break;
    case Function::DcCurrent:
        value = signal_.Sample(Quantity::DcCurrent);
        break;
    case Function::AcCurrent:
        value = signal_.Sample(Quantity::AcCurrent);
        break;
    case Function::AcDcCurrent:
        value = std::hypot(signal_.Sample(Quantity::DcCurrent), signal_.Sample(Quantity::AcCurrent));
        break;
    case Function::Resistance2W:
    case Function::Resistance4W:
        value = signal_.Sample(Quantity::Resistance);
        break;
    case Function::Frequency:
        value = signal_.Sample(Quantity::Frequency);
        break;
    case Function::Capacitance:
        value = signal_.Sample(Quantity::Capacitance);
        break;
    case Function::Continuity:
        value = signal_.Sample(Quantity::ContinuityResistance);
        break;
    case Function::Diode:
        value = signal_.Sample(Quantity::DiodeVolts);
        break;
    case Function::Temperature: {
        // Every supported RTD covers -200 to 850 degrees Celsius.
        const double celsius = signal_.Sample(Quantity::TemperatureCelsius);
        // Tested in Celsius before conversion, so 850 degrees is still valid although it is shown
        // as 1562 in Fahrenheit. Written as a negated test so that NaN counts as an overload.
        const bool overload = !(celsius >= -200.0 && celsius <= 850.0);
        const double shown =
            state_.temperatureUnits == TemperatureUnits::Fahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius;
        return {shown, overload};
    }
    }
    // An empty text means no fixed range was chosen, and the function's own limit applies. With
    // "VDC 100MV" the limit is 0.1, so an input of 1.5 V overloads.
    const RangeEntry* range = state_.range.empty() ? nullptr : FindRange(info.ranges, state_.range);
    const double limit = range ? range->fullScale : info.limit;
    // Full scale itself is still in range, the sign is ignored, and NaN fails the comparison and
    // so becomes an overload.
    return {value, !(std::fabs(value) <= limit)};
}

// An overload of the input is answered with the function's own text before any arithmetic, so null
// and scaling cannot hide it.
std::optional<std::string> SimInstrument::Read(const Command&)
{
    const PrimaryReading reading = MeasurePrimary();
    if (reading.overload)
        return std::string(Describe(state_.function).overloadText);
    // Null comes first and processing works on the difference: reading 1.5, offset 0.5 and "AXB 2
    // 3" give 2 * 1.0 + 3 = 5.
    double value = state_.null ? reading.value - state_.nullOffset : reading.value;
    switch (state_.processed) {
    case ProcessedMode::Decibels: {
        // Power in the reference impedance, in milliwatts: 0.7746 V at 600 ohms is about 1 mW,
        // which reads as about 0 dB.
        const double milliwatts = value * value / state_.dbReference / 1e-3;
        // Zero volts has no logarithm, so it is answered as an overload instead of minus infinity.
        if (!(milliwatts > 0.0))
            return std::string("OVLOAD");
        value = 10.0 * std::log10(milliwatts);
        break;
    }
    case ProcessedMode::AxPlusB:
        value = state_.axbA * value + state_.axbB;
        if (!std::isfinite(value))
            return std::string("OVLOAD");
        break;
    // The watts and volt-ampere modes end up here too: READ? goes on showing volts, and the power
    // comes from their own queries.
    default:
        break;
    }
    return Format(value);
}

std::optional<std::string> SimInstrument::ReadSecondary(const Command&)
{
    if (state_.secondary == SecondaryFunction::None) {
        InjectError(SimError::NotAllowed);
        // Queues the error yet still answers with a zero reading, so a client waiting for a reply
        // to its query gets one.
        return Format(0.0);
    }
    const SecondaryEntry& info = Describe(state_.secondary);
    const double value = signal_.Sample(info.quantity);
    // Exceeding the limit has two texts: "OVLOAD" without a fixed range, "RANGE" with one. With
    // "IDC2 10MA" an input of 0.0123 A answers "RANGE".
    if (state_.secondaryRange.empty()) {
        if (!(std::fabs(value) <= info.autoLimit))
            return std::string("OVLOAD");
    } else if (!(std::fabs(value) <= FindRange(info.ranges, state_.secondaryRange)->fullScale)) {
        return std::string("RANGE");
    }
    return Format(value);
}

std::optional<std::string> SimInstrument::WattsQuery(const Command&)
{
    if (state_.processed != ProcessedMode::Watts) {
        InjectError(SimError::NotAllowed);
        return Format(0.0);
    }
    const PrimaryReading reading = MeasurePrimary();
    if (reading.overload)
        return std::string("OVFLOW");
    // Voltage squared over resistance: 10 V across 8 ohms gives 12.5. The raw reading is used, so
    // an active null offset has no influence.
    return Format(reading.value * reading.value / state_.wattsReference);
}

std::optional<std::string> SimInstrument::VoltAmperesQuery(const Command&)
{
    if (state_.processed != ProcessedMode::VoltAmperes) {
        InjectError(SimError::NotAllowed);
        return Format(0.0);
    }
    const PrimaryReading reading = MeasurePrimary();
    // The current is of the same kind as the primary voltage, DC with DC and AC with AC.
    const double current =
        signal_.Sample(state_.function == Function::DcVolts ? Quantity::DcCurrent : Quantity::AcCurrent);
    // The 10 A bound is the full current limit, whatever range a second current display may have.
    if (reading.overload || !(std::fabs(current) <= 10.0))
        return std::string("OVFLOW");
    // The magnitude is reported: -5 V with 2 A gives 10.
    return Format(std::fabs(reading.value * current));
}

// --- common commands ----------------------------------------------------------------------------------------

std::optional<std::string> SimInstrument::Identify(const Command&)
{
    return identity_.manufacturer + ',' + identity_.model + ',' + identity_.serial + ',' + identity_.firmware;
}

// Clears both error records together. Measurement settings, canned replies and queued texts stay
// as they are.
std::optional<std::string> SimInstrument::ClearStatus(const Command&)
{
    esr_ = 0;
    errors_.clear();
    return std::nullopt;
}

std::optional<std::string> SimInstrument::EventStatusQuery(const Command&)
{
    // Copied first because reading the byte also clears it; a second query answers 0 until a new
    // error sets a bit.
    const std::uint8_t value = esr_;
    esr_ = 0;
    return std::to_string(value);
}

std::optional<std::string> SimInstrument::Reset(const Command&)
{
    // Restores measurement settings only: the error queue, status byte, signal inputs and prepared
    // replies survive.
    state_ = SimState{};
    return std::nullopt;
}

std::optional<std::string> SimInstrument::OperationComplete(const Command&)
{
    // Commands complete before the next unit is looked at, so nothing can be pending when this
    // runs.
    return std::string("1");
}

// Hands out one error per query, oldest first, and "0" once the queue is empty. The status byte is
// not touched.
std::optional<std::string> SimInstrument::ErrorQuery(const Command&)
{
    if (errors_.empty())
        return std::string("0");
    const int error = errors_.front();
    errors_.pop_front();
    return std::to_string(error);
}

} // namespace dorvex::sim
