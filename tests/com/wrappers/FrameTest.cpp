// The member wrapper frame on one member of each kind: the order of its checks, what it traces, the bodies of the
// kinds, the lists it pushes and pops, nested calls, exceptions, and the first call on many threads at once.

#include "fakes/dorvex/ProbeDorvex.h"
#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "core/trace/TraceLog.h"

#include <comlib/comlib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Calls driver members through their COM interfaces on a probe object and checks what the wrapper
// around each implementation does before, during and after it. The probe stands in for the
// implementations and records their calls, the values passed and the command visible to them;
// tests can also give it a body to run or a result to return. A test normally initialises the
// probe, calls a member, and then reads the probe's records, the thread's error information or a
// trace file. After each test the fixture checks that the wrappers left nothing on the probe's
// command and response format lists and no call context.
constexpr uint32_t kNotInitialized = 0x8004701D;
constexpr uint32_t kNullPointer = 0x80047058;
constexpr uint32_t kInvalidValue = 0x80047010;

// HRESULT is signed, so codes with the top bit set are converted before they are compared with
// unsigned constants.
uint32_t Code(HRESULT hr)
{
    return static_cast<uint32_t>(hr);
}

class Frame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }

    void SetUp() override
    {
        // Attach takes over the pointer without adding a reference.
        probe.Attach(CProbeDorvex::New());
        ASSERT_NE(probe, nullptr);
        // Tests call through this interface pointer, as a client would, and use the probe pointer
        // to look inside the object.
        ASSERT_EQ(probe->QueryInterface(IID_IDorvex, reinterpret_cast<void**>(&dorvex)), S_OK);
    }

    void TearDown() override
    {
        // Runs after tests whose calls failed or threw as well, so a wrapper that returns early
        // without popping its entries is caught here.
        EXPECT_EQ(probe->CommandDepth(), 0u);
        EXPECT_EQ(probe->ResponseFormatDepth(), 0u);
        EXPECT_FALSE(probe->HasCallContextPending());
    }

    // May be called again on an initialised probe to change its flags, which is how tests leave
    // simulation. A failed ASSERT returns from this helper only, not from the test.
    void Initialize(SInherentFlags flags = {}) { ASSERT_EQ(probe->MarkInitialized(flags), S_OK); }

    // The returned pointer owns a reference, so a temporary such as As<I>()->Member() keeps the
    // interface alive until the full expression ends.
    template <class I>
    CComPtr<I> As()
    {
        CComPtr<I> p;
        EXPECT_EQ(probe->QueryInterface(uuidof<I>(), reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }

    // Reading consumes the record: once the pending ones have been fetched, the next call yields
    // an empty string.
    std::string NextCoercionRecord()
    {
        CComBSTR record;
        EXPECT_EQ(As<IIviDriverOperation>()->GetNextCoercionRecord(&record), S_OK);
        return NarrowFromBstr(record);
    }

    CComPtr<CComObject<CProbeDorvex>> probe;
    CComPtr<IDorvex> dorvex;
};

// A trace file in a temporary folder, open on the probe's trace log while the object lives.
class TraceFile {
public:
    explicit TraceFile(CDriver& driver) : m_log(*driver.GetTraceLog())
    {
        // The object's address is part of the name, so two trace files alive in the same process
        // never share a path.
        m_path = std::filesystem::temp_directory_path() /
                 ("dorvex-frame-trace-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<uintptr_t>(this)) + ".xml");
        m_log.SetEnabled(true);
        EXPECT_EQ(m_log.OpenFile(m_path.string()), S_OK);
    }
    ~TraceFile()
    {
        // Closed before the file is removed. After Text this is a second Close on the same log.
        m_log.Close();
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    // Ends the trace: the log is flushed and closed before the file is read, so calls made
    // afterwards are missing from it. Make every call of interest first.
    std::string Text()
    {
        m_log.PeriodicFlush();
        m_log.Close();
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // Only a reference, so the driver must outlive this object. As a local of a test it is gone
    // before the fixture releases the probe.
    CTraceLog& m_log;
    std::filesystem::path m_path;
};

TEST_F(Frame, InitialisationIsCheckedBeforeOutputsAndNeitherIsTraced)
{
    // Opened before the refused calls, because otherwise their absence from the text would prove
    // nothing.
    TraceFile trace(*probe);
    // A member that checks initialisation reports message 12 even for a null output.
    SetThreadError("stale");
    // The call is wrong in two ways at once, uninitialised and with a null output, so the code
    // returned tells which check runs first.
    EXPECT_EQ(Code(dorvex->get_PrimaryRange(nullptr)), kNotInitialized);
    ErrorInfoProbe info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "Dorvex: A connection to the instrument has not been established.");
    EXPECT_EQ(info.iid, IID_IDorvex);

    // One that skips it reports the null output.
    EXPECT_EQ(Code(As<IIviDriverIdentity>()->get_Identifier(nullptr)), kNullPointer);
    info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "Dorvex: Null pointer passed for method 'get_Identifier', parameter 'val'.");
    EXPECT_EQ(info.iid, IID_IIviDriverIdentity);

    Initialize();
    // The same call as the first one, now past the initialisation check, reaches the null check.
    EXPECT_EQ(Code(dorvex->get_PrimaryRange(nullptr)), kNullPointer);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Null pointer passed for method 'get_PrimaryRange', parameter 'val'.");
    // The two outputs of ErrorQuery are checked in order, and a null one is not traced either.
    BSTR message = nullptr;
    // Only the first output is null, and the message has to name that one.
    EXPECT_EQ(Code(As<IIviDriverUtility>()->ErrorQuery(nullptr, &message)), kNullPointer);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Null pointer passed for method 'ErrorQuery', parameter 'ErrorCode'.");

    const std::string text = trace.Text();
    EXPECT_EQ(text.find("get_PrimaryRange"), std::string::npos) << text;
    EXPECT_EQ(text.find("get_Identifier"), std::string::npos) << text;
    EXPECT_EQ(text.find("ErrorQuery"), std::string::npos) << text;
}

TEST_F(Frame, InPointersAreCheckedAfterTheOutputs)
{
    Initialize();
    const CComPtr<IDorvexSystem> system = As<IDorvexSystem>();
    // Both pointers are null. The message names the output, although it comes last in the
    // parameter list.
    EXPECT_EQ(Code(system->WriteBytes(nullptr, nullptr)), kNullPointer);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Null pointer passed for method 'WriteBytes', parameter 'val'.");
    // Starts at 7 so that clearing it can be seen.
    LONGLONG written = 7;
    EXPECT_EQ(Code(system->WriteBytes(nullptr, &written)), kNullPointer);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Null pointer passed for method 'WriteBytes', parameter 'Buffer'.");
    EXPECT_EQ(written, 0); // the output is cleared before the [in] pointer is tested
}

TEST_F(Frame, FailureInformationReachesTheCallerWithTracingOnAndOff)
{
    Initialize();
    // Runs as the implementation of Continuity. ReportError supplies both the failure code and the
    // description checked below.
    probe->continuityBody = [&] { return probe->ReportError(MSG_UNEXPECTED_RESPONSE); };
    for (const bool tracing : {false, true}) {
        SCOPED_TRACE(tracing);
        // Empty in the first pass. In the second it opens the log before the call and removes the
        // file when the pass ends.
        std::optional<TraceFile> trace;
        if (tracing)
            trace.emplace(*probe);
        EXPECT_EQ(Code(dorvex->Continuity()), 0x80047059u);
        // Writing the trace must neither use up nor replace the error information, so the same
        // description and interface are expected in both passes.
        const ErrorInfoProbe info = ErrorInfoProbe::Take();
        EXPECT_EQ(info.description, "Dorvex: Unexpected response from the instrument.");
        EXPECT_EQ(info.iid, IID_IDorvex);
        if (tracing) {
            const std::string text = trace->Text();
            EXPECT_NE(text.find("Continuity"), std::string::npos) << text;
            EXPECT_NE(text.find("0x80047059"), std::string::npos) << text;
            EXPECT_NE(text.find("Unexpected response from the instrument."), std::string::npos) << text;
        }
    }
}

TEST_F(Frame, SuccessClearsStaleErrorInformation)
{
    Initialize();
    // Plants an error from an earlier call. A client that looks after a success must not find it.
    SetThreadError("stale");
    EXPECT_EQ(dorvex->Continuity(), S_OK);
    EXPECT_FALSE(ErrorInfoProbe::Take().present);
}

TEST_F(Frame, TheOnlyOutputIsClearedBeforeTheImplementationRuns)
{
    Initialize();
    // Starts at -1, so the 0.0 below can only come from the wrapper clearing the output.
    double value = -1;
    EXPECT_EQ(dorvex->get_RangeDCVolts(&value), S_OK); // never put: the implementation leaves it
    EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(ErrorInfoProbe::Take().present);
}

TEST_F(Frame, TheOnlyStringOutputIsNullWhenTheImplementationLeavesIt)
{
    // While simulating, direct I/O refuses without touching its output.
    Initialize({.simulate = true});
    CComPtr<IDorvexSystem> system;
    ASSERT_EQ(dorvex->get_System(&system), S_OK);
    BSTR text = reinterpret_cast<BSTR>(uintptr_t{1}); // never freed: the output is the callee's to fill
    EXPECT_EQ(Code(system->ReadString(&text)), 0x80044214u);
    EXPECT_EQ(text, nullptr);
}

TEST_F(Frame, TraceRecordsInputsAndTheOutputsAsTheCallLeftThem)
{
    Initialize();
    TraceFile trace(*probe);
    // Goes in as 0, so the 42 found in the trace has to be the value after the implementation ran.
    // An output recorded on entry would show 0.
    double value = 0;
    EXPECT_EQ(dorvex->get_Range2WResistance(&value), S_OK);
    EXPECT_EQ(dorvex->Configure(DorvexIviDmmFunctionACVolts, 0.5), S_OK);
    const std::string text = trace.Text();
    EXPECT_NE(text.find("get_Range2WResistance"), std::string::npos) << text;
    EXPECT_NE(text.find("\"42\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"0.5\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Function\""), std::string::npos) << text;
}

TEST_F(Frame, RangePutIsCoercedRecordedAndChecked)
{
    Initialize({.recordCoercions = true, .simulate = true});
    // Coercion moves a value up to the next entry of the range list: 5 becomes 10 here, and 500
    // becomes 1000 for the resistance range in later tests.
    EXPECT_EQ(dorvex->put_RangeDCVolts(5.0), S_OK);
    double value = 0;
    EXPECT_EQ(dorvex->get_RangeDCVolts(&value), S_OK);
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(NextCoercionRecord(), "Attribute IDorvex.RangeDCVolts coerced from 5 to 10.");

    // Above the list: kept, so the check refuses it with the coerced value.
    EXPECT_EQ(Code(dorvex->put_RangeDCVolts(1e9)), kInvalidValue);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Invalid value '1000000000' for method 'put_RangeDCVolts', parameter 'val'.");
    // NaN has no place in an ordered list, and the check must refuse it as well.
    EXPECT_EQ(Code(dorvex->put_RangeDCVolts(std::numeric_limits<double>::quiet_NaN())), kInvalidValue);
    // The refused puts changed nothing: the stored value is still 10 and they left no coercion
    // record.
    EXPECT_EQ(dorvex->get_RangeDCVolts(&value), S_OK);
    EXPECT_EQ(value, 10.0);
    EXPECT_EQ(NextCoercionRecord(), "");

    // Without the range check the value is stored as it came, with no record.
    EXPECT_EQ(As<IIviDriverOperation>()->put_RangeCheck(VARIANT_FALSE), S_OK);
    EXPECT_EQ(dorvex->put_RangeDCVolts(1e9), S_OK);
    EXPECT_EQ(dorvex->get_RangeDCVolts(&value), S_OK);
    EXPECT_EQ(value, 1e9);
    EXPECT_EQ(NextCoercionRecord(), "");
}

TEST_F(Frame, RangePutOutsideSimulationPassesTheCoercedValueOn)
{
    Initialize();
    EXPECT_EQ(dorvex->put_Range2WResistance(500), S_OK);
    EXPECT_EQ(probe->rangePut.calls, 1);
    // The implementation gets the coerced 1000 and not the caller's 500. It also sees the
    // property's qualified name without a put_ prefix.
    EXPECT_EQ(probe->rangePut.value, 1000.0);
    EXPECT_EQ(probe->rangePut.member, "IDorvex.Range2WResistance");
}

TEST_F(Frame, SimulationCachedGetsAnswerFromTheCacheWhileSimulating)
{
    Initialize({.simulate = true});
    double value = -1;
    EXPECT_EQ(dorvex->get_Range2WResistance(&value), S_OK);
    EXPECT_EQ(value, 0.0); // the unset value
    EXPECT_EQ(dorvex->put_Range2WResistance(500), S_OK);
    EXPECT_EQ(dorvex->get_Range2WResistance(&value), S_OK);
    EXPECT_EQ(value, 1000.0);
    // One sum covers both directions: neither the gets nor the put reached the implementation
    // while simulating.
    EXPECT_EQ(probe->rangeGet.calls + probe->rangePut.calls, 0);

    Initialize(); // again, without simulation
    EXPECT_EQ(dorvex->get_Range2WResistance(&value), S_OK);
    // The 1000 stored during simulation is not handed out once simulation is off; the
    // implementation is asked instead.
    EXPECT_EQ(value, probe->gotValue);
    EXPECT_EQ(probe->rangeGet.calls, 1);
}

TEST_F(Frame, SimulatedZeroAnswersWithoutTheImplementationWhileSimulating)
{
    Initialize({.simulate = true});
    const CComPtr<IIviDmmAdvanced> advanced = As<IIviDmmAdvanced>();
    double value = -1;
    EXPECT_EQ(advanced->get_ActualRange(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    // The zero came from the wrapper, not from an implementation that happened to return it.
    EXPECT_EQ(probe->actualRange.calls, 0);
    Initialize(); // again, without simulation
    EXPECT_EQ(advanced->get_ActualRange(&value), S_OK);
    EXPECT_EQ(value, probe->gotValue);
    EXPECT_EQ(probe->actualRange.member, "IIviDmmAdvanced.ActualRange");
}

TEST_F(Frame, CacheAwarePropertiesSkipRepeatedPutsAndAnswerGetsWhileCacheIsOn)
{
    Initialize();
    EXPECT_EQ(dorvex->put_PrimaryFunction(DorvexIviDmmFunctionDCCurrent), S_OK);
    EXPECT_EQ(dorvex->put_PrimaryFunction(DorvexIviDmmFunctionDCCurrent), S_OK);
    // The second put carries the value already cached, so it stops in the wrapper.
    EXPECT_EQ(probe->primaryFunctionPut.calls, 1);
    EXPECT_EQ(probe->primaryFunctionPut.member, "IDorvex.PrimaryFunction");
    // Starts with a different function, so an output left untouched would fail the comparison.
    DorvexIviDmmFunctionEnum function = DorvexIviDmmFunctionDCVolts;
    EXPECT_EQ(dorvex->get_PrimaryFunction(&function), S_OK);
    EXPECT_EQ(function, DorvexIviDmmFunctionDCCurrent);
    // The successful put filled the entry, so this get needs no call at all.
    EXPECT_EQ(probe->primaryFunctionGet.calls, 0);

    // A failed put leaves the entry as it was.
    probe->result = E_FAIL;
    EXPECT_EQ(dorvex->put_PrimaryFunction(DorvexIviDmmFunctionFreq), E_FAIL);
    probe->result = S_OK;
    EXPECT_EQ(dorvex->get_PrimaryFunction(&function), S_OK);
    EXPECT_EQ(function, DorvexIviDmmFunctionDCCurrent);

    // Cache off: every call reaches the implementation, and nothing is stored.
    EXPECT_EQ(As<IIviDriverOperation>()->put_Cache(VARIANT_FALSE), S_OK);
    EXPECT_EQ(dorvex->put_PrimaryFunction(DorvexIviDmmFunctionDCCurrent), S_OK);
    EXPECT_EQ(dorvex->get_PrimaryFunction(&function), S_OK);
    EXPECT_EQ(function, probe->primaryFunction);
    // The three are the first put, the failed one and the one with the cache off. That last one
    // repeats the cached value and would have been skipped with the cache on.
    EXPECT_EQ(probe->primaryFunctionPut.calls, 3);
    EXPECT_EQ(probe->primaryFunctionGet.calls, 1);

    // Cache on again, the entry invalidated: a get asks the implementation once and keeps its answer.
    EXPECT_EQ(As<IIviDriverOperation>()->put_Cache(VARIANT_TRUE), S_OK);
    EXPECT_EQ(dorvex->get_PrimaryFunction(&function), S_OK);
    EXPECT_EQ(dorvex->get_PrimaryFunction(&function), S_OK);
    EXPECT_EQ(function, probe->primaryFunction);
    // One get came from the time with the cache off and one from the first get after switching it
    // on; the second get was answered from the entry.
    EXPECT_EQ(probe->primaryFunctionGet.calls, 2);
}

TEST_F(Frame, CommandMembersSeeTheirFormattedCommand)
{
    Initialize();
    EXPECT_EQ(dorvex->ReadingRate(DorvexReadingRateSlow), S_OK);
    // The wrapper turns the enum argument into its command word before the implementation runs,
    // and the probe notes the command it sees there.
    EXPECT_EQ(probe->readingRate.command, "SPEED SLOW");
    EXPECT_EQ(probe->readingRate.responseFormat, "");
}

// A checked member formats its template only to refuse arguments, and a Plain query sends its own: neither sees a
// command from its wrapper.
TEST_F(Frame, CheckedAndPlainMembersSeeNoCommand)
{
    Initialize();
    EXPECT_EQ(dorvex->Configure(DorvexIviDmmFunctionACVolts, 10), S_OK);
    // Shows that the implementation ran, so the empty command below was really observed and is not
    // just the record's initial state.
    EXPECT_EQ(probe->configure.calls, 1);
    EXPECT_EQ(probe->configure.command, "");

    CComPtr<IDorvexMeasurement> measurement;
    ASSERT_EQ(dorvex->get_Measurement(&measurement), S_OK);
    double reading = 0;
    EXPECT_EQ(measurement->Read(1000, &reading), S_OK);
    EXPECT_EQ(probe->read.command, "");
    EXPECT_EQ(probe->read.responseFormat, "");
    // Likewise proves that Read reached the probe, which gives meaning to the two empty strings
    // above.
    EXPECT_EQ(reading, probe->gotValue);
}

TEST_F(Frame, CheckedArgumentWithoutTextFailsBeforeTheImplementation)
{
    Initialize();
    // The value 105 has no command text, so formatting the template fails and the wrapper returns
    // before calling the implementation.
    EXPECT_EQ(Code(dorvex->Configure(static_cast<DorvexIviDmmFunctionEnum>(105), 10)), kInvalidValue);
    const ErrorInfoProbe info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "Dorvex: Invalid value '105' for method 'Configure', parameter 'nVal'.");
    EXPECT_EQ(info.iid, IID_IDorvex);
    EXPECT_EQ(probe->configure.calls, 0);
    // TearDown checks that the command lists are empty again.
}

TEST_F(Frame, NestedCallsReenterTheLockAndStandAtTheHead)
{
    Initialize();
    std::string innerMember;
    // This body runs inside the wrapper of Null, with the lock held and its command pushed. The
    // nested call takes the same lock on the same thread, so a lock that could not be re-entered
    // would hang here.
    probe->nullBody = [&] {
        // As the driver's own logic calls its own interfaces.
        const HRESULT hr = dorvex->put_PrimaryFunction(DorvexIviDmmFunctionDiode);
        innerMember = probe->primaryFunctionPut.member;
        // Checked after the nested call returned: its context has been popped and the outer
        // member's is at the head again.
        EXPECT_EQ(probe->GetCallContext()->qualifiedName, "IDorvex.Null");
        EXPECT_EQ(probe->GetCommandHead(), "NULL");
        return hr;
    };
    EXPECT_EQ(dorvex->Null(VARIANT_TRUE), S_OK);
    EXPECT_EQ(innerMember, "IDorvex.PrimaryFunction");
    EXPECT_EQ(probe->primaryFunctionPut.command, "NULL"); // the nested member pushes no command of its own
}

TEST_F(Frame, ExceptionsBecomeResultsAndLeaveNothingPushedOrLocked)
{
    Initialize();
    probe->continuityBody = []() -> HRESULT { throw std::bad_alloc(); };
    EXPECT_EQ(dorvex->Continuity(), E_OUTOFMEMORY);
    // Only bad_alloc has a fixed result here; for other exceptions the test asks for no more than
    // a failure code.
    probe->continuityBody = []() -> HRESULT { throw std::runtime_error("x"); };
    EXPECT_TRUE(FAILED(dorvex->Continuity()));
    // The lock is free for another thread.
    std::thread other([&] { EXPECT_EQ(dorvex->ReadingRate(DorvexReadingRateFast), S_OK); });
    // Another thread is needed because a re-entrant lock would let this one in again even if it
    // were still held. A lock left behind shows as a hang in this join, not as a failed check.
    other.join();
    EXPECT_EQ(probe->readingRate.calls, 1);
}

// The first call of a member in the process, on many threads and two objects at once: one descriptor.
TEST_F(Frame, FirstCallOnManyThreadsBuildsOneDescriptor)
{
    CComPtr<CComObject<CProbeDorvex>> second;
    second.Attach(CProbeDorvex::New());
    ASSERT_NE(second, nullptr);
    Initialize();
    ASSERT_EQ(second->MarkInitialized({}), S_OK);
    CComPtr<IIviDmmMultiPoint> points[2];
    ASSERT_EQ(probe->QueryInterface(IID_IIviDmmMultiPoint, reinterpret_cast<void**>(&points[0])), S_OK);
    ASSERT_EQ(second->QueryInterface(IID_IIviDmmMultiPoint, reinterpret_cast<void**>(&points[1])), S_OK);

    constexpr int kThreads = 16;
    // Each thread counts down and spins until the last has arrived, so the calls start as close
    // together as possible. Without it the first thread could finish building the descriptor
    // before the others begin. No other test here calls Count; one that did could build the
    // descriptor early and empty this test of meaning.
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            LONG count = 0;
            // Even threads use the first object and odd ones the second, eight calls each.
            EXPECT_EQ(points[i % 2]->get_Count(&count), S_OK);
            EXPECT_EQ(count, 7);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(probe->countGets + second->countGets, kThreads);
    ASSERT_NE(probe->countContext.load(), nullptr);
    // The same address seen from both objects means that the descriptor belongs to the member and
    // not to the object.
    EXPECT_EQ(probe->countContext.load(), second->countContext.load());
    EXPECT_EQ(probe->countContext.load()->qualifiedName, "IIviDmmMultiPoint.Count");
    // TearDown looks at the fixture's probe only, so the second object is checked here.
    EXPECT_FALSE(second->HasCallContextPending());
}

} // namespace
