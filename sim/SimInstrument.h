// The 7452/7452P as a state machine: one command line in, the reply line out (no sockets, not thread-safe).
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/SimSignal.h"
#include "sim/SimTypes.h"

namespace dorvex::sim {

class SimInstrument {
public:
    explicit SimInstrument(SimIdentity identity = {}, std::uint64_t seed = 1);

    // Runs the ';'-separated commands of one line (terminator already removed). The replies of its queries are
    // joined with ';' into one reply (without terminator); nullopt when nothing is to be answered.
    std::optional<std::string> ProcessLine(std::string_view line);

    // A line that exceeded the input cap was dropped.
    void ReportOversizedLine();

    const SimState& State() const { return state_; }
    std::uint8_t EventStatus() const { return esr_; } // without clearing, unlike "*ESR?"
    const std::deque<int>& PendingErrors() const { return errors_; }

    SimIdentity& Identity() { return identity_; }
    const SimIdentity& Identity() const { return identity_; }

    SignalModel& Signal() { return signal_; }

    // Test switches.
    void SetErrorBits(std::uint8_t bits) { esr_ |= bits; }
    void InjectError(SimError error); // queues the number for "EER?" and sets its status bit
    // The command (compared trimmed, without regard to case) is answered with the reply and otherwise ignored.
    void SetCannedReply(std::string command, std::string reply);
    void ClearCannedReplies() { canned_.clear(); }
    // The next reply of any query is replaced by this text (the query still takes effect); one text per query.
    void QueueReply(std::string reply) { queued_.push_back(std::move(reply)); }

    static constexpr std::size_t kErrorQueueCapacity = 32;

private:
    struct Command {
        std::string_view header;
        std::vector<std::string_view> args;
    };
    using Handler = std::optional<std::string> (SimInstrument::*)(const Command&);
    struct HandlerEntry {
        std::string_view header;
        std::size_t argCount;
        Handler handler;
    };
    struct PrimaryReading {
        double value;
        bool overload;
    };

    std::optional<std::string> Execute(std::string_view unit);
    std::optional<std::string> Fail(SimError error);
    static const std::vector<HandlerEntry>& Handlers();

    std::optional<std::string> SelectFunction(Function function, const Command& command);
    std::optional<std::string> SelectSecondary(SecondaryFunction function, const Command& command);
    void ApplyFunction(Function function, std::string range);
    bool IsPrimary(std::initializer_list<Function> functions) const;

    PrimaryReading MeasurePrimary();
    std::string Format(double value) const { return FormatReading(value, state_.rate); }

    std::optional<std::string> Identify(const Command&);
    std::optional<std::string> ClearStatus(const Command&);
    std::optional<std::string> EventStatusQuery(const Command&);
    std::optional<std::string> Reset(const Command&);
    std::optional<std::string> OperationComplete(const Command&);
    std::optional<std::string> ErrorQuery(const Command&);
    std::optional<std::string> NullOn(const Command&);
    std::optional<std::string> NullOff(const Command&);
    std::optional<std::string> Speed(const Command&);
    std::optional<std::string> Read(const Command&);
    std::optional<std::string> ReadSecondary(const Command&);
    std::optional<std::string> Watts(const Command&);
    std::optional<std::string> VoltAmperes(const Command&);
    std::optional<std::string> Decibels(const Command&);
    std::optional<std::string> DecibelsOff(const Command&);
    std::optional<std::string> AxPlusB(const Command&);
    std::optional<std::string> Cancel(const Command&);
    std::optional<std::string> WattsQuery(const Command&);
    std::optional<std::string> VoltAmperesQuery(const Command&);
    std::optional<std::string> Rtd2W(const Command&);
    std::optional<std::string> Rtd4W(const Command&);
    std::optional<std::string> Rtd(int wires, const Command& command);

    SimIdentity identity_;
    SignalModel signal_;
    SimState state_;
    std::uint8_t esr_ = 0;
    std::deque<int> errors_;
    std::map<std::string, std::string> canned_; // key: trimmed, upper case
    std::deque<std::string> queued_;
};

} // namespace dorvex::sim
