// Direct I/O against a meter that closed the connection, sends a reply without end or lets one trickle: through
// IDorvexSystem's direct members, through the formatted-I/O object that IDorvexSystem DirectIO hands out, and through
// dorvex_viRead and dorvex_viWrite. Every call fails at once on a closed connection and says what to do, every read
// ends within one time-out with bounded memory, and the driver's own readings stay their own afterwards.
#include "MeterReaders.h"
#include "TaggingMeter.h"

#include "c_api/include/dorvex.h"
#include "com/identity/DorvexIds.h"
#include "fakes/dorvexclass/CApiFixture.h"
#include "fakes/dorvexclass/DorvexClassObject.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <comlib/comlib.h>
#include <ivi/dmm.h>
#include <visacom/VisaCom.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A call that ends within this waited for one deadline, not one per piece of the reply; the reply given up is
// dropped after it, which a loaded machine with a sanitizer takes a while for.
constexpr milliseconds kOneDeadline(kTimeoutMs * 3);

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A failure's text names its cause once: no empty insert, no prefix said twice.
void ExpectSoundText(const std::string& text)
{
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find(": ."), std::string::npos) << text;
    EXPECT_LE(Occurrences(text, "Dorvex: I/O"), 1u) << text;
    EXPECT_EQ(text.find("error: Dorvex"), std::string::npos) << text;
}

std::string BytesOf(SAFEARRAY* array)
{
    if (array == nullptr)
        return {};
    CComSafeArrayAccess<BYTE> bytes(array);
    return {reinterpret_cast<const char*>(bytes.Data()), array->rgsabound[0].cElements};
}

// ReadString of either interface that has one, as text.
template <class I>
long ReadText(I& itf, std::string& reply)
{
    CComBSTR got;
    const HRESULT hr = itf.ReadString(&got);
    reply = NarrowFromBstr(got);
    return hr;
}

// One surface of direct I/O, as a client meets it.
class Client {
public:
    struct Call {
        const char* name;
        std::function<long()> run; // the status
    };
    virtual ~Client() = default;
    virtual bool Open(const std::string& resource) = 0;
    virtual long Write(const std::string& bytes) = 0;
    // The reply, or as much of it as one call of the surface reads.
    virtual long Read(std::string& reply) = 0;
    // Every transfer the surface offers, each with arguments that would succeed on a sound connection.
    virtual std::vector<Call> Calls() = 0;
    virtual std::string Error() = 0;
    // The driver's own reading.
    virtual bool Reading(double& value) = 0;
    // The status of a call on a connection the meter closed.
    virtual long LostStatus() const { return static_cast<long>(VISA_E_CONN_LOST); }
    // A direct read's time-out: VISA's own status, as the program would get it from VISA.
    virtual long TimeoutStatus() const { return static_cast<long>(VISA_E_TMO); }
    // A read of this surface is bounded by the caller's buffer, not by the reply.
    virtual bool ReadsPart() const { return false; }
    // A read of at most `size` bytes, where ReadsPart.
    virtual long ReadSome(ViInt32) { return E_NOTIMPL; }
};

class ComDirect : public Client {
public:
    bool Open(const std::string& resource) override
    {
        const CComBSTR name(resource.c_str());
        return SUCCEEDED(CoCreateInstance(CLSID_Dorvex, nullptr, CLSCTX_INPROC_SERVER, uuidof<IIviDriver>(),
                                          reinterpret_cast<void**>(&m_driver))) &&
               SUCCEEDED(m_driver->Initialize(name, VARIANT_FALSE, VARIANT_FALSE, CComBSTR("QueryInstrStatus=false"))) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IDorvexSystem>(), reinterpret_cast<void**>(&m_system))) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IIviDmmMeasurement>(),
                                                  reinterpret_cast<void**>(&m_measurement)));
    }
    long Write(const std::string& bytes) override { return m_system->WriteString(CComBSTR(bytes.c_str())); }
    long Read(std::string& reply) override { return ReadText(*m_system, reply); }
    std::vector<Call> Calls() override
    {
        return {
            {"WriteString", [this] { return Write("*CLS\n"); }},
            {"WriteBytes",
             [this] {
                 CComSafeArrayHolder array;
                 array.CreateVector(VT_UI1, 0, 5);
                 std::memcpy(CComSafeArrayAccess<BYTE>(array).Data(), "*CLS\n", 5);
                 SAFEARRAY* passed = array;
                 LONGLONG written = 0;
                 return static_cast<long>(m_system->WriteBytes(&passed, &written));
             }},
            {"ReadString",
             [this] {
                 std::string reply;
                 return Read(reply);
             }},
            {"ReadBytes",
             [this] {
                 SAFEARRAY* got = nullptr;
                 const HRESULT hr = m_system->ReadBytes(&got);
                 CComSafeArrayHolder held(got);
                 return static_cast<long>(hr);
             }},
        };
    }
    std::string Error() override { return ErrorInfoProbe::Take().description; }
    bool Reading(double& value) override { return SUCCEEDED(m_measurement->Read(kTimeoutMs, &value)); }
    ~ComDirect() override
    {
        if (m_driver)
            m_driver->Close();
    }

protected:
    CComPtr<IIviDriver> m_driver;
    CComPtr<IDorvexSystem> m_system;
    CComPtr<IIviDmmMeasurement> m_measurement;
};

class Formatted : public ComDirect {
public:
    bool Open(const std::string& resource) override
    {
        return ComDirect::Open(resource) && SUCCEEDED(m_system->get_DirectIO(&m_formatted)) && m_formatted;
    }
    long Write(const std::string& bytes) override
    {
        return m_formatted->WriteString(CComBSTR(bytes.c_str()), VARIANT_TRUE);
    }
    long Read(std::string& reply) override { return ReadText(*m_formatted, reply); }
    std::vector<Call> Calls() override
    {
        return {
            {"WriteString, flushed", [this] { return Write("*CLS\n"); }},
            {"WriteString, kept", [this] { return m_formatted->WriteString(CComBSTR("*CLS\n"), VARIANT_FALSE); }},
            {"FlushWrite", [this] { return m_formatted->FlushWrite(VARIANT_TRUE); }},
            {"ReadString",
             [this] {
                 std::string reply;
                 return Read(reply);
             }},
            {"FlushRead", [this] { return m_formatted->FlushRead(); }},
        };
    }

private:
    CComPtr<IFormattedIO488> m_formatted;
};

class CDirect : public Client {
public:
    bool Open(const std::string& resource) override
    {
        m_resource = resource;
        return dorvex_InitWithOptions(m_resource.data(), VI_FALSE, VI_FALSE, "QueryInstrStatus=false", &m_vi) ==
               VI_SUCCESS;
    }
    long Write(const std::string& bytes) override
    {
        std::string sent = bytes;
        ViInt64 count = 0;
        return dorvex_viWrite(m_vi, static_cast<ViInt64>(sent.size()), reinterpret_cast<ViByte*>(sent.data()),
                              &count);
    }
    long Read(std::string& reply) override { return Read(kPart, reply); }
    long ReadSome(ViInt32 size) override
    {
        std::string part;
        return Read(size, part);
    }
    std::vector<Call> Calls() override
    {
        return {
            {"dorvex_viWrite", [this] { return Write("*CLS\n"); }},
            {"dorvex_viRead",
             [this] {
                 std::string reply;
                 return Read(reply);
             }},
        };
    }
    std::string Error() override { return GetRecordedError(m_vi).text; }
    bool Reading(double& value) override { return dorvex_Read(m_vi, kTimeoutMs, &value) >= VI_SUCCESS; }
    long LostStatus() const override { return DORVEX_ERROR_UNMAPPED_HRESULT; }
    long TimeoutStatus() const override { return DORVEX_ERROR_UNMAPPED_HRESULT; }
    bool ReadsPart() const override { return true; }
    ~CDirect() override
    {
        if (m_vi != VI_NULL)
            dorvex_close(m_vi);
    }

private:
    static constexpr ViInt32 kPart = 64 * 1024;
    long Read(ViInt32 size, std::string& reply)
    {
        std::vector<ViByte> buffer(static_cast<std::size_t>(size));
        ViInt64 count = 0;
        const ViStatus status = dorvex_viRead(m_vi, size, buffer.data(), &count);
        reply.assign(reinterpret_cast<const char*>(buffer.data()), status >= VI_SUCCESS ? count : 0);
        return status;
    }
    std::string m_resource;
    ViSession m_vi = VI_NULL;
};

struct Surface {
    const char* name;
    std::function<std::unique_ptr<Client>()> make;
};

void PrintTo(const Surface& surface, std::ostream* out)
{
    *out << surface.name;
}

const Surface kSurfaces[] = {
    {"Members", [] { return std::unique_ptr<Client>(std::make_unique<ComDirect>()); }},
    {"FormattedIO488", [] { return std::unique_ptr<Client>(std::make_unique<Formatted>()); }},
    {"viReadviWrite", [] { return std::unique_ptr<Client>(std::make_unique<CDirect>()); }},
};

class DirectIoFaults : public ::testing::TestWithParam<Surface> {
protected:
    void SetUp() override
    {
        client = GetParam().make();
        ASSERT_TRUE(client->Open(meter.ResourceName())) << client->Error();
    }
    void TearDown() override { client.reset(); }

    std::string OwnReply() const
    {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%+.6E\r\n", static_cast<double>(meter.ReadingsAsked()));
        return expected;
    }
    void ExpectOwnReply()
    {
        ASSERT_EQ(client->Write("READ?\n"), 0) << client->Error();
        std::string reply;
        ASSERT_EQ(client->Read(reply), 0) << client->Error();
        EXPECT_EQ(reply, OwnReply());
    }
    // After a reply given up, the driver's reading is its own within a few calls, and every reading that succeeds on
    // the way is its own: the first success is checked, not read past.
    void ExpectReadingsInStep()
    {
        for (int i = 0; i < 4; ++i) {
            double value = -1;
            if (client->Reading(value)) {
                EXPECT_EQ(value, meter.ReadingsAsked()) << "a reading is its own query's";
                return;
            }
            ExpectSoundText(client->Error());
        }
        ADD_FAILURE() << "no reading within 4 calls: " << client->Error();
    }

    DorvexClassRegistration<QuickDorvex> registration;
    CTaggingMeter meter;
    std::unique_ptr<Client> client;
};

TEST_P(DirectIoFaults, AConnectionTheMeterClosedFailsEveryCallAtOnceAndSaysWhatToDo)
{
    ExpectOwnReply();
    meter.CloseConnection();
    for (int round = 0; round < 2; ++round) {
        for (const Client::Call& call : client->Calls()) {
            SCOPED_TRACE(call.name);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(call.run(), client->LostStatus());
            EXPECT_LT(Since(start), milliseconds(kTimeoutMs / 2)) << "nothing is waited for";
            const std::string error = client->Error();
            EXPECT_EQ(Occurrences(error, "closed the connection"), 1u) << error;
            EXPECT_NE(error.find("close the session and Initialize it again"), std::string::npos) << error;
            ExpectSoundText(error);
        }
    }
}

TEST_P(DirectIoFaults, AnEndlessReplyEndsWithinOneTimeOutWithBoundedMemory)
{
    ExpectOwnReply();
    const long before = MaxResidentKb();
    meter.StreamReading(meter.ReadingsAsked() + 1, "+1", std::uint64_t{1} << 30);
    ASSERT_EQ(client->Write("READ?\n"), 0) << client->Error();
    const auto start = std::chrono::steady_clock::now();
    std::string reply;
    const long status = client->Read(reply);
    EXPECT_LT(Since(start), kOneDeadline) << "one deadline for the whole call";
    if (client->ReadsPart()) {
        EXPECT_EQ(status, 0) << "a part as large as the caller's buffer";
        EXPECT_EQ(reply.size(), 64u * 1024);
    } else {
        EXPECT_LT(status, 0);
        const std::string error = client->Error();
        EXPECT_TRUE(error.find("time-out") != std::string::npos || error.find("16 MiB") != std::string::npos)
            << error;
        ExpectSoundText(error);
    }
    meter.StopStream();
    // At most the stated 16 MiB, as two bytes a character, with room for a sanitizer's quarantine.
    EXPECT_LT(MaxResidentKb() - before, 320 * 1024) << "kilobytes";
    ExpectReadingsInStep();
}

TEST_P(DirectIoFaults, ATricklingReplyEndsWithinOneTimeOut)
{
    ExpectOwnReply();
    meter.StreamReading(meter.ReadingsAsked() + 1, "+1", std::uint64_t{1} << 30, milliseconds(20));
    ASSERT_EQ(client->Write("READ?\n"), 0) << client->Error();
    const auto start = std::chrono::steady_clock::now();
    std::string reply;
    EXPECT_EQ(client->Read(reply), client->TimeoutStatus()) << "VISA's own time-out, also when the deadline ends it";
    EXPECT_LT(Since(start), kOneDeadline) << "one deadline for the whole call";
    const std::string error = client->Error();
    EXPECT_TRUE(error.find("time-out") != std::string::npos || error.find("Timeout") != std::string::npos) << error;
    ExpectSoundText(error);
    meter.StopStream();
    ExpectReadingsInStep();
}

// The session knows what direct I/O sent: a direct query left unread, its reply late, never answers the driver's
// own reading, and neither does the rest of a reply read only in part.
TEST_P(DirectIoFaults, AReplyLeftUnreadNeverAnswersTheDriversReading)
{
    meter.DelayReading(meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs / 4));
    ASSERT_EQ(client->Write("READ?\n"), 0) << client->Error();
    ExpectReadingsInStep();
    if (client->ReadsPart()) {
        ASSERT_EQ(client->Write("READ?\n"), 0) << client->Error();
        ASSERT_EQ(client->ReadSome(4), 0) << client->Error();
        ExpectReadingsInStep();
    }
    ExpectOwnReply();
}

INSTANTIATE_TEST_SUITE_P(EachSurface, DirectIoFaults, ::testing::ValuesIn(kSurfaces),
                         [](const ::testing::TestParamInfo<Surface>& info) { return std::string(info.param.name); });

// The 16 MiB bound of a whole-message read counts data: a definite-length block's header and its line end are not
// data.
class DirectReadBound : public MeterOnSimulator {
protected:
    static constexpr std::size_t kData = std::size_t{16} << 20;

    // A block of `size` bytes of data, with its header.
    static std::string Block(std::size_t size)
    {
        const std::string digits = std::to_string(size);
        return "#" + std::to_string(digits.size()) + digits + std::string(size, 'A');
    }
    struct Read {
        const char* name;
        std::function<HRESULT(IDorvexSystem&, std::size_t&)> run; // the size received
    };
    static std::vector<Read> Reads()
    {
        return {
            {"ReadBytes",
             [](IDorvexSystem& system, std::size_t& size) {
                 SAFEARRAY* got = nullptr;
                 const HRESULT hr = system.ReadBytes(&got);
                 CComSafeArrayHolder held(got);
                 size = BytesOf(got).size();
                 return hr;
             }},
            {"ReadString",
             [](IDorvexSystem& system, std::size_t& size) {
                 CComBSTR got;
                 const HRESULT hr = system.ReadString(&got);
                 size = got.Length();
                 return hr;
             }},
        };
    }
};

TEST_F(DirectReadBound, ABlockOfSixteenMebibytesOfDataPassesAndOneByteMoreFailsNamingTheLimit)
{
    for (const Read& read : Reads()) {
        SCOPED_TRACE(read.name);
        // The bound is the point here, not the time: a sanitizer's slow copy of 16 MiB must not run out of it.
        UseObjectOf<TimedDorvex<120000>>();
        // A fresh connection each: the rest of the reply that failed is still on its way.
        ASSERT_EQ(Initialize("QueryInstrStatus=false"), S_OK) << LastError();
        CComPtr<IDorvexSystem> system = As<IDorvexSystem>();
        sim.SetCannedReply("BLOCK?", Block(kData));
        ASSERT_EQ(system->WriteString(CComBSTR("BLOCK?\n")), S_OK) << LastError();
        std::size_t size = 0;
        EXPECT_EQ(read.run(*system, size), S_OK) << LastError();
        EXPECT_GE(size, Block(kData).size());

        sim.SetCannedReply("BLOCK?", Block(kData + 1));
        ASSERT_EQ(system->WriteString(CComBSTR("BLOCK?\n")), S_OK) << LastError();
        EXPECT_TRUE(FAILED(read.run(*system, size)));
        const std::string error = LastError();
        EXPECT_NE(error.find("16 MiB (16777216 bytes) of data"), std::string::npos) << error;
        ExpectSoundText(error);
        EXPECT_EQ(As<IIviDriver>()->Close(), S_OK);
    }
}

} // namespace
