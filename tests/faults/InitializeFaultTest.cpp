// Initialize against a resource that is no meter, or no meter that answers: a peer that closes the connection before
// or after it answered, one that never answers, a web server on the wrong port that answers "*IDN?" with several
// lines, an identity with a BEL or a NUL in it. Through COM (IIviDriver::Initialize) and the C API
// (dorvex_InitWithOptions) alike, the text says what was met under the driver's heading, names the query and the
// time-out where one ran out, quotes a reply by the one rule for quoted replies, and advises to check the resource and
// the instrument and call Initialize again: no session was opened, so none is to be closed. On a session that is open
// the advice stays to Close the session and Initialize it again.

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

// Meters of this driver answer "*IDN?" so.
const std::string kIdentity = "Brevalon,7452P,SN000001,1.00\r\n";

struct InitializeFault {
    const char* name;
    std::function<void(CScriptedPeer&)> script; // the peer's answers, one per line it receives
    const char* options;
    bool idQuery;
    HRESULT hr;      // IIviDriver::Initialize's result
    ViStatus status; // dorvex_InitWithOptions's
    std::string text;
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
     "Dorvex: I/O error: The instrument closed the connection, so no call reaches it any more: Check the resource "
     "name and the instrument, then call Initialize again."},
    {"never answers", [](CScriptedPeer&) {}, "", false, kIoTimeout, DORVEX_ERROR_IO_TIMEOUT,
     "Dorvex: I/O timeout error: The instrument did not answer \"*IDN?\" within the time-out of 2000 ms.\r\nCheck the "
     "resource name and the instrument, then call Initialize again."},
    {"answers with several lines, as a web server on the wrong port",
     [](CScriptedPeer& peer) {
         peer.Answer("HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<html>\r\n");
     },
     "", false, kIdQueryFailed, IVI_ERROR_ID_QUERY_FAILED,
     "Dorvex: Instrument ID query failed.\r\nReply to '*IDN?': 'HTTP/1.1 400 Bad Request'\r\nMore lines followed this "
     "one, as no meter of this driver answers: the resource may be another kind of device or service.\r\nCheck the "
     "resource name and the instrument, then call Initialize again."},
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
    EXPECT_EQ(driver->Initialize(resource, c.idQuery ? VARIANT_TRUE : VARIANT_FALSE, VARIANT_FALSE, options), c.hr);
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
    EXPECT_EQ(dorvex_InitWithOptions(resource.data(), c.idQuery ? VI_TRUE : VI_FALSE, VI_FALSE, c.options, &vi),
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
              "The instrument closed the connection, so no call reaches it any more: Close the session and Initialize "
              "it again.");
    EXPECT_EQ(driver->Close(), S_OK);
}

} // namespace
