// Initialize against a resource that is no meter, or no meter that answers: a peer that closes the connection before
// or after it answered, one that never answers, a web server on the wrong port that answers "*IDN?" with several
// lines, an identity with a BEL or a NUL in it. Through COM (IIviDriver::Initialize) and the C API
// (dorvex_InitWithOptions) alike, the text says what was met under the driver's heading, names the query and the
// time-out where one ran out, quotes a reply by the one rule for quoted replies, and advises to check the resource and
// the instrument and call Initialize again: no session was opened, so none is to be closed. On a session that is open
// the advice stays to close the session and Initialize it again.
// One peer gets one verdict with the status poll on or off and however its packets come (at once, or line by line):
// a silent one the time-out of "*IDN?", or with the poll the instrument status error naming "*ESR?"; one that answers
// as no meter does the ID query failure quoting its first line.

#include "FaultFixture.h"
#include "ScriptedPeer.h"

#include "c_api/include/dorvex.h"
#include "fakes/dorvexclass/CApiFixture.h"
#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"

#include <ivicshared/ivistatus.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr HRESULT kIoGeneral = static_cast<HRESULT>(0x80044214u);
constexpr HRESULT kIoTimeout = static_cast<HRESULT>(0x80044215u);
constexpr HRESULT kIdQueryFailed = static_cast<HRESULT>(0x8004705Eu);
constexpr HRESULT kInstrumentStatus = static_cast<HRESULT>(0x80047001u);

// Meters of this driver answer "*IDN?" so.
const std::string kIdentity = "Brevalon,7452P,SN000001,1.00\r\n";

// A web server on the wrong port answers every line so.
const std::string kPage = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<html>\r\n";

// A peer that answers as no meter does: the same text whichever of its lines the driver met first.
std::string NoMeterText(const std::string& firstLine)
{
    return "Dorvex: Instrument ID query failed.\r\nThe instrument sent '" + firstLine +
           "' where a meter of this driver sends one line of fields separated by commas, its identity, and nothing "
           "more: the resource may be another kind of device or service, or it refused the connection.\r\nCheck the "
           "resource name and the instrument, then call Initialize again.";
}

// Every line gets `answer` (line by line, or at once), the proof of step included.
std::function<void(CScriptedPeer&)> AnswersEveryLine(const std::string& answer, bool lineByLine)
{
    return [answer, lineByLine](CScriptedPeer& peer) {
        peer.AnswerNoProofs();
        for (int line = 0; line < 4; ++line) {
            if (lineByLine)
                peer.AnswerLineByLine(answer);
            else
                peer.Answer(answer);
        }
    };
}

struct InitializeFault {
    const char* name;
    std::function<void(CScriptedPeer&)> script; // the peer's answers, one per line it receives
    const char* options;
    bool idQuery;
    HRESULT hr;      // IIviDriver::Initialize's result
    ViStatus status; // dorvex_InitWithOptions's
    std::string text;
    bool reset = false; // Initialize's reset: it comes after the identity, so it changes no verdict here
};

const InitializeFault kFaults[] = {
    {"closes the connection before it answers anything", [](CScriptedPeer& peer) { peer.AnswerThenClose(""); }, "",
     false, kIoGeneral, DORVEX_ERROR_IO_GENERAL,
     "Dorvex: I/O error: The instrument closed the connection before it answered anything: the resource may be no "
     "meter of this driver, or it refused the connection. Check the resource name and the instrument, then call "
     "Initialize again."},
    // "*CLS" and the status poll, the identity, and the poll after it, which the peer leaves with the connection.
    {"closes the connection after it answered",
     [](CScriptedPeer& peer) {
         peer.Answer("");
         peer.Answer("0\r\n");
         peer.Answer(kIdentity);
         peer.AnswerThenClose("");
     },
     "QueryInstrStatus=true", false, kIoGeneral, DORVEX_ERROR_IO_GENERAL,
     "Dorvex: I/O error: The instrument closed the connection after it sent 'Brevalon,7452P,SN000001,1.00', so no "
     "call reaches it any more: check the resource name and the instrument, then call Initialize again."},
    {"never answers", [](CScriptedPeer&) {}, "", false, kIoTimeout, DORVEX_ERROR_IO_TIMEOUT,
     "Dorvex: I/O timeout error: The instrument did not answer \"*IDN?\" within the time-out of 2000 ms.\r\nCheck the "
     "resource name and the instrument, then call Initialize again."},
    {"never answers, status poll on", [](CScriptedPeer&) {}, "QueryInstrStatus=true", false, kInstrumentStatus,
     IVI_ERROR_INSTRUMENT_STATUS,
     "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).\r\nThe status query '*ESR?' got no "
     "answer within 2000 ms.\r\nCheck the resource name and the instrument, then call Initialize again."},
    {"never answers, status poll and reset on", [](CScriptedPeer&) {}, "QueryInstrStatus=true", false,
     kInstrumentStatus, IVI_ERROR_INSTRUMENT_STATUS,
     "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).\r\nThe status query '*ESR?' got no "
     "answer within 2000 ms.\r\nCheck the resource name and the instrument, then call Initialize again.",
     true},
    {"a web server, its page at once", AnswersEveryLine(kPage, false), "", false, kIdQueryFailed,
     IVI_ERROR_ID_QUERY_FAILED, NoMeterText("HTTP/1.1 400 Bad Request")},
    {"a web server, its page line by line, ID query on", AnswersEveryLine(kPage, true), "", true, kIdQueryFailed,
     IVI_ERROR_ID_QUERY_FAILED, NoMeterText("HTTP/1.1 400 Bad Request")},
    {"a web server, its page at once, status poll on", AnswersEveryLine(kPage, false), "QueryInstrStatus=true", false,
     kIdQueryFailed, IVI_ERROR_ID_QUERY_FAILED, NoMeterText("HTTP/1.1 400 Bad Request")},
    {"a web server, its page line by line, status poll on", AnswersEveryLine(kPage, true), "QueryInstrStatus=true",
     false, kIdQueryFailed, IVI_ERROR_ID_QUERY_FAILED, NoMeterText("HTTP/1.1 400 Bad Request")},
    {"a web server, its page at once, status poll and reset on", AnswersEveryLine(kPage, false),
     "QueryInstrStatus=true", false, kIdQueryFailed, IVI_ERROR_ID_QUERY_FAILED, NoMeterText("HTTP/1.1 400 Bad Request"),
     true},
    {"answers every line with one line, status poll on", AnswersEveryLine("ERR 7\r\n", false),
     "QueryInstrStatus=true", false, kIdQueryFailed, IVI_ERROR_ID_QUERY_FAILED, NoMeterText("ERR 7")},
    {"answers the identity query with no identity, status poll on",
     [](CScriptedPeer& peer) {
         peer.Answer("");
         peer.Answer("0\r\n");
         peer.Answer("DORVEX 7452P\r\n");
     },
     "QueryInstrStatus=true", true, kIdQueryFailed, IVI_ERROR_ID_QUERY_FAILED, NoMeterText("DORVEX 7452P")},
    {"sends a BEL in its model",
     [](CScriptedPeer& peer) { peer.Answer("Brevalon,74\a52,SN000001,1.00\r\n"); }, "", true, kIdQueryFailed,
     IVI_ERROR_ID_QUERY_FAILED,
     "Dorvex: Instrument ID query failed.\r\nUnrecognized model: 74?52.\r\nReply to '*IDN?': "
     "'Brevalon,74?52,SN000001,1.00'\r\nCheck the resource name and the instrument, then call Initialize again."},
    {"starts its identity with a NUL",
     [](CScriptedPeer& peer) { peer.Answer(std::string(1, '\0') + kIdentity); }, "", true, kIdQueryFailed,
     IVI_ERROR_ID_QUERY_FAILED,
     "Dorvex: Instrument ID query failed.\r\nReply to '*IDN?': '?Brevalon,7452P,SN000001,1.00'\r\nA NUL byte (shown "
     "as '?') stands in it, which no meter of this driver sends.\r\nCheck the resource name and the instrument, then "
     "call Initialize again."},
};

void PrintTo(const InitializeFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class InitializeFaults : public ::testing::TestWithParam<InitializeFault> {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    void SetUp() override { GetParam().script(peer); }
    void TearDown() override { SetErrorInfo(0, nullptr); }

    CScriptedPeer peer;
};

TEST_P(InitializeFaults, ThroughCom)
{
    const InitializeFault& c = GetParam();
    CComPtr<IUnknown> object;
    ASSERT_EQ(Dorvex::CreateInstance(&object), S_OK);
    CComPtr<IIviDriver> driver;
    ASSERT_EQ(object->QueryInterface(IID_IIviDriver, reinterpret_cast<void**>(&driver)), S_OK);
    const CComBSTR resource(peer.ResourceName().c_str());
    const CComBSTR options(c.options);
    EXPECT_EQ(driver->Initialize(resource, c.idQuery ? VARIANT_TRUE : VARIANT_FALSE,
                                 c.reset ? VARIANT_TRUE : VARIANT_FALSE, options),
              c.hr);
    EXPECT_EQ(ErrorInfoProbe::Take().description, c.text);
    VARIANT_BOOL initialized = VARIANT_TRUE;
    EXPECT_EQ(driver->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);
}

TEST_P(InitializeFaults, ThroughTheCApi)
{
    const InitializeFault& c = GetParam();
    const DorvexClassRegistration<> registration;
    std::string resource = peer.ResourceName();
    ViSession vi = 99;
    EXPECT_EQ(dorvex_InitWithOptions(resource.data(), c.idQuery ? VI_TRUE : VI_FALSE, c.reset ? VI_TRUE : VI_FALSE,
                                     c.options, &vi),
              c.status);
    EXPECT_EQ(vi, static_cast<ViSession>(VI_NULL));
    const RecordedError error = GetRecordedError(VI_NULL);
    EXPECT_EQ(error.code, c.status);
    EXPECT_EQ(error.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Peers, InitializeFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<InitializeFault>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Once Initialize has opened the session, a connection the meter closes is told with the advice for an open session:
// Close it and Initialize again.
TEST(OpenSessionFaults, AClosedConnectionAdvisesToCloseTheSessionAndInitializeAgain)
{
    UseTemporaryRegistryWithDorvexProgId();
    CScriptedPeer peer;
    peer.Answer(kIdentity);
    peer.AnswerThenClose("");
    CComPtr<IUnknown> object;
    ASSERT_EQ(Dorvex::CreateInstance(&object), S_OK);
    CComPtr<IIviDriver> driver;
    ASSERT_EQ(object->QueryInterface(IID_IIviDriver, reinterpret_cast<void**>(&driver)), S_OK);
    const CComBSTR resource(peer.ResourceName().c_str());
    ASSERT_EQ(driver->Initialize(resource, VARIANT_TRUE, VARIANT_FALSE, CComBSTR("")), S_OK)
        << ErrorInfoProbe::Take().description;
    CComPtr<IDorvexSystem> system;
    ASSERT_EQ(object->QueryInterface(uuidof<IDorvexSystem>(), reinterpret_cast<void**>(&system)), S_OK);
    ASSERT_EQ(system->WriteString(CComBSTR("*IDN?\n")), S_OK) << ErrorInfoProbe::Take().description;
    CComBSTR reply;
    EXPECT_TRUE(FAILED(system->ReadString(&reply)));
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "The instrument closed the connection after it sent 'Brevalon,7452P,SN000001,1.00', so no call reaches it "
              "any more: close the session and Initialize "
              "it again.");
    EXPECT_EQ(driver->Close(), S_OK);
}

// With the ID query off, Initialize takes whatever identity comes: a reply without a comma is all manufacturer. A peer
// that sends a line and closes is then told by whichever call meets the closed connection, quoting that line.
class IdQueryOff : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    void SetUp() override
    {
        ASSERT_EQ(Dorvex::CreateInstance(&object), S_OK);
        ASSERT_EQ(object->QueryInterface(IID_IIviDriver, reinterpret_cast<void**>(&driver)), S_OK);
    }
    void TearDown() override { SetErrorInfo(0, nullptr); }
    HRESULT Initialize()
    {
        return driver->Initialize(CComBSTR(peer.ResourceName().c_str()), VARIANT_FALSE, VARIANT_FALSE, CComBSTR(""));
    }

    CScriptedPeer peer;
    CComPtr<IUnknown> object;
    CComPtr<IIviDriver> driver;
};

TEST_F(IdQueryOff, AReplyWithoutACommaIsAllManufacturer)
{
    peer.Answer("DORVEX 7452P\r\n");
    ASSERT_EQ(Initialize(), S_OK) << ErrorInfoProbe::Take().description;
    CComPtr<IIviDriverIdentity> identity;
    ASSERT_EQ(object->QueryInterface(IID_IIviDriverIdentity, reinterpret_cast<void**>(&identity)), S_OK);
    CComBSTR manufacturer, model;
    EXPECT_EQ(identity->get_InstrumentManufacturer(&manufacturer), S_OK);
    EXPECT_EQ(identity->get_InstrumentModel(&model), S_OK);
    EXPECT_EQ(NarrowFromBstr(manufacturer), "DORVEX 7452P");
    EXPECT_EQ(NarrowFromBstr(model), "");
    EXPECT_EQ(driver->Close(), S_OK);
}

TEST_F(IdQueryOff, APeerThatSendsALineAndClosesIsToldQuotingTheLine)
{
    peer.AnswerThenClose("Refused: 2 clients at most\r\n");
    std::string text;
    if (FAILED(Initialize())) {
        text = ErrorInfoProbe::Take().description;
    } else {
        // The line came as the identity: the next call meets the closed connection.
        CComPtr<IDorvexSystem> system;
        ASSERT_EQ(object->QueryInterface(uuidof<IDorvexSystem>(), reinterpret_cast<void**>(&system)), S_OK);
        CComBSTR reply;
        if (FAILED(system->WriteString(CComBSTR("*IDN?\n"))) || FAILED(system->ReadString(&reply)))
            text = ErrorInfoProbe::Take().description;
        driver->Close();
    }
    EXPECT_NE(text.find("closed the connection"), std::string::npos) << text;
    EXPECT_NE(text.find("'Refused: 2 clients at most'"), std::string::npos) << text;
}

} // namespace
