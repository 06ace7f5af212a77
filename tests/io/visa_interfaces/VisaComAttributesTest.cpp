// Typed attributes through VARIANT, the resource information and the last status: their VARIANT forms against a
// scripted VISA-COM session, and a socket session to the simulated meter through the real VISA-COM stand-in.
#include "VisaComSessionFixture.h"

#include "sim/Simulator.h"

namespace {

// Attributes are exercised on two kinds of session. With the scripted one, a test plants values or
// inspects the recorded writes, which shows the exact VARIANT types and conversions. With the
// socket one, a value set through an attribute is read back through the session's own getters, so
// both routes must reach the same state. This identifier reads as -1073807336 when signed, the
// form used for the scripted map's keys and in the error text.
constexpr ULONG kAttribute = 0xBFFF0018u; // a number whose signed form is negative

class VisaComAttributes : public VisaComSessionFixture {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs on a session that did not
    // open.
    void SetUp() override { ASSERT_EQ(S_OK, Open()); }
    // The same session object seen through its interface, so the attribute overloads are chosen
    // from the interface's own set.
    IVisaIoSession& Visa() { return session; }
};

TEST_F(VisaComAttributes, EachFormTravelsAsItsVariant)
{
    // The argument's type selects the overload, which is why the numbers below are written with
    // explicit types such as USHORT{0xFFFF}.
    ASSERT_EQ(S_OK, Visa().SetAttribute(1, true));
    ASSERT_EQ(S_OK, Visa().SetAttribute(2, false));
    ASSERT_EQ(S_OK, Visa().SetAttribute(3, ULONG{0xFFFFFFFFu}));
    ASSERT_EQ(S_OK, Visa().SetAttribute(4, USHORT{0xFFFF}));
    ASSERT_EQ(S_OK, Visa().SetAttribute(5, BYTE{0xC8}));
    ASSERT_EQ(S_OK, Visa().SetAttribute(6, ULONGLONG{0xFFFFFFFF00000001ull}));
    ASSERT_EQ(S_OK, Visa().SetAttribute(kAttribute, std::string("caf\xe9")));

    const auto& w = visa->attributeWrites;
    ASSERT_EQ(7u, w.size());
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(VT_I4, w[i].second.vt) << i; // never VT_BOOL, never an unsigned type
    }
    // True travels as 1, not as the -1 that VARIANT_TRUE would give.
    EXPECT_EQ(1, w[0].second.lVal);
    EXPECT_EQ(0, w[1].second.lVal);
    // The 32 bits are kept and only read as signed, so 0xFFFFFFFF becomes -1. The narrower types
    // widen without a sign instead: 0xFFFF stays 65535 and 0xC8 stays 200.
    EXPECT_EQ(-1, w[2].second.lVal);
    EXPECT_EQ(0xFFFF, w[3].second.lVal);
    EXPECT_EQ(0xC8, w[4].second.lVal);
    // Only the 64-bit form needs VT_I8; a VT_I4 would lose its upper half.
    EXPECT_EQ(VT_I8, w[5].second.vt);
    EXPECT_EQ(static_cast<LONGLONG>(0xFFFFFFFF00000001ull), w[5].second.llVal);
    EXPECT_EQ(static_cast<LONG>(kAttribute), w[6].first);
    EXPECT_EQ(VT_BSTR, w[6].second.vt);
    // The single byte E9 arrives as the wide character U+00E9, so the text is converted, not
    // copied byte by byte.
    EXPECT_EQ(u"caf\u00e9", std::u16string(w[6].second.bstrVal));
}

TEST_F(VisaComAttributes, ReadsConvertOrReportTheirOwnTextWithTheSignedIdentifier)
{
    // One stored integer serves all the reads below: 300 fits ULONG and USHORT, counts as true
    // because it is not zero, and becomes the text "300".
    visa->attributes[static_cast<LONG>(kAttribute)] = CComVariant(300);
    ULONG u32 = 0;
    EXPECT_EQ(S_OK, Visa().GetAttribute(kAttribute, &u32));
    EXPECT_EQ(300u, u32);
    USHORT u16 = 0;
    EXPECT_EQ(S_OK, Visa().GetAttribute(kAttribute, &u16));
    EXPECT_EQ(300, u16);
    bool flag = false;
    EXPECT_EQ(S_OK, Visa().GetAttribute(kAttribute, &flag));
    EXPECT_TRUE(flag);
    std::string text = "old";
    EXPECT_EQ(S_OK, Visa().GetAttribute(kAttribute, text));
    EXPECT_EQ("300", text);

    BYTE u8 = 7;
    // 300 exceeds the BYTE maximum of 255, so the read is reported and u8 keeps its 7.
    EXPECT_EQ(RecordingErrorReporter::kStatus, Visa().GetAttribute(kAttribute, &u8));
    EXPECT_EQ("GetAttribute could not convert attribute with ID -1073807336 to a UINT8 value.",
              reporter.Last().extra);
    EXPECT_EQ(7, u8);

    // A negative value has no unsigned form, so even the widest type refuses it and u64 stays 3.
    visa->attributes[9] = CComVariant(-5);
    ULONGLONG u64 = 3;
    EXPECT_EQ(RecordingErrorReporter::kStatus, Visa().GetAttribute(9, &u64));
    EXPECT_EQ("GetAttribute could not convert attribute with ID 9 to a UINT64 value.",
              reporter.Last().extra);
    EXPECT_EQ(3u, u64);

    // VISA-COM's own failure passes unchanged, and the string stays.
    EXPECT_EQ(VISA_E_NSUP_ATTR, Visa().GetAttribute(10, text));
    EXPECT_EQ("300", text);
}

TEST_F(VisaComAttributes, NullPointersAreReportedBeforeVisaComIsAsked)
{
    // Opening the session in SetUp may already have recorded calls, so the list is cleared before
    // it is used to prove that none follow.
    visa->calls.clear();
    // The cast picks the overload, and each overload names its own parameter in the report:
    // pbValue for bool, puchValue for BYTE.
    EXPECT_EQ(RecordingErrorReporter::kStatus, Visa().GetAttribute(1, static_cast<bool*>(nullptr)));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'GetAttribute', parameter 'pbValue'.", reporter.Last().text);
    EXPECT_EQ(RecordingErrorReporter::kStatus, Visa().GetAttribute(1, static_cast<BYTE*>(nullptr)));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'GetAttribute', parameter 'puchValue'.", reporter.Last().text);
    EXPECT_EQ(RecordingErrorReporter::kStatus, Visa().GetProtocol(nullptr));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'GetProtocol', parameter 'peProtocol'.", reporter.Last().text);
    EXPECT_EQ(RecordingErrorReporter::kStatus, session.GetLastStatus(nullptr));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'GetLastStatus', parameter 'pStatus'.", reporter.Last().text);
    EXPECT_TRUE(visa->calls.empty());
}

TEST_F(VisaComAttributes, AClosedSessionReportsNotConnected)
{
    session.Close();
    ULONG value = 0;
    // The reporter is gone with Close, so the plain status comes back.
    EXPECT_TRUE(FAILED(Visa().GetAttribute(1, &value)));
    EXPECT_TRUE(FAILED(Visa().SetAttribute(1, true)));
    // The scripted object can still be queried after Close, which shows that the failed read never
    // got as far as VISA-COM.
    EXPECT_FALSE(visa->Called("GetAttribute"));
}

// ---- a socket session through the real stand-in ----

class VisaComSocketAttributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulator starts first because the session connects to it by a resource name that
        // contains its port.
        sim.Start();
        ASSERT_EQ(S_OK, session.Initialize(sim.ResourceName(), &poller, &reporter, &formatter))
            << ThreadErrorDescription();
    }
    // Closing here ends the session while the simulator and the objects passed to Initialize still
    // exist.
    void TearDown() override { session.Close(); }

    dorvex::sim::Simulator sim;
    FakePoller poller;
    RecordingErrorReporter reporter;
    NoEnumFormatter formatter;
    // Declared last, so it is destroyed first, before the poller, reporter and formatter whose
    // addresses it was given.
    CVisaComSession session;
};

TEST_F(VisaComSocketAttributes, AttributesReadAndWritten)
{
    IVisaIoSession& visaIo = session;
    ULONG timeout = 0;
    ASSERT_EQ(S_OK, visaIo.GetAttribute(static_cast<ULONG>(VISA_ATTR_TMO_VALUE), &timeout));
    EXPECT_EQ(2000u, timeout);
    ASSERT_EQ(S_OK, visaIo.SetAttribute(static_cast<ULONG>(VISA_ATTR_TMO_VALUE), ULONG{1234}));
    LONG sessionTimeout = 0;
    // Reading through the session's own getter shows that the attribute changed the real timeout,
    // not a separate copy.
    ASSERT_EQ(S_OK, session.GetTimeout(&sessionTimeout));
    EXPECT_EQ(1234, sessionTimeout);

    bool termEnabled = false;
    BYTE termChar = 0;
    ASSERT_EQ(S_OK, visaIo.GetAttribute(static_cast<ULONG>(VISA_ATTR_TERMCHAR_EN), &termEnabled));
    ASSERT_EQ(S_OK, visaIo.GetAttribute(static_cast<ULONG>(VISA_ATTR_TERMCHAR), &termChar));
    EXPECT_TRUE(termEnabled);
    EXPECT_EQ('\n', termChar);
    ASSERT_EQ(S_OK, visaIo.SetAttribute(static_cast<ULONG>(VISA_ATTR_TERMCHAR), BYTE{'\r'}));
    ASSERT_EQ(S_OK, session.GetTerminationCharacter(&termChar));
    EXPECT_EQ('\r', termChar);
    ASSERT_EQ(S_OK, visaIo.SetAttribute(static_cast<ULONG>(VISA_ATTR_SEND_END_EN), false));
    // Starts as true, so the expected false can only come from the getter.
    bool sendEnd = true;
    ASSERT_EQ(S_OK, session.GetSendEndEnabled(&sendEnd));
    EXPECT_FALSE(sendEnd);

    std::string name;
    ASSERT_EQ(S_OK, visaIo.GetAttribute(static_cast<ULONG>(VISA_ATTR_RSRC_NAME), name));
    EXPECT_EQ("TCPIP0::127.0.0.1::" + std::to_string(sim.Port()) + "::SOCKET", name);
    USHORT interfaceType = 0;
    ASSERT_EQ(S_OK, visaIo.GetAttribute(static_cast<ULONG>(VISA_ATTR_INTF_TYPE), &interfaceType));
    // The attribute gives VISA's native interface number; GetInterfaceType in the next test gives
    // the session's own code.
    EXPECT_EQ(INTF_TCPIP, interfaceType);

    // The stand-in's refusals pass through unchanged and unreported.
    EXPECT_EQ(VISA_E_ATTR_READONLY, visaIo.SetAttribute(static_cast<ULONG>(VISA_ATTR_RSRC_NAME), std::string("x")));
    EXPECT_EQ(VISA_E_NSUP_ATTR, visaIo.GetAttribute(0x3FFF0999u, &timeout));
    EXPECT_TRUE(reporter.reports.empty());
    HRESULT last = S_OK;
    ASSERT_EQ(S_OK, session.GetLastStatus(&last));
    // GetLastStatus itself succeeds and hands back the status of the latest VISA call, here the
    // refused read of an unknown attribute.
    EXPECT_EQ(VISA_E_NSUP_ATTR, last);
}

TEST_F(VisaComSocketAttributes, ProtocolAndResourceInformation)
{
    IVisaIoSession& visaIo = session;
    LONG protocol = -1;
    ASSERT_EQ(S_OK, visaIo.GetProtocol(&protocol));
    EXPECT_EQ(kVisaProtocolNormal, protocol);
    ASSERT_EQ(S_OK, visaIo.SetProtocol(kVisaProtocol4882Strings));
    ASSERT_EQ(S_OK, visaIo.GetProtocol(&protocol));
    EXPECT_EQ(kVisaProtocol4882Strings, protocol);
    EXPECT_EQ(VISA_E_NSUP_ATTR_STATE, visaIo.SetProtocol(kVisaProtocolHs488)); // a socket speaks no HS488
    // Read again after the refusal to show that a failed SetProtocol leaves the earlier protocol
    // in force.
    ASSERT_EQ(S_OK, visaIo.GetProtocol(&protocol));
    EXPECT_EQ(kVisaProtocol4882Strings, protocol);

    IVisaComSessionInfo& info = *session.get_SessionInfo();
    LONG type = -1;
    // 99 differs from the expected 0, so the check fails if the number is not written.
    USHORT number = 99;
    std::string sessionType;
    std::string interfaceName;
    ASSERT_EQ(S_OK, info.GetInterfaceType(&type));
    ASSERT_EQ(S_OK, info.GetInterfaceNumber(&number));
    ASSERT_EQ(S_OK, info.GetSessionType(sessionType));
    ASSERT_EQ(S_OK, info.GetInterfaceName(interfaceName));
    EXPECT_EQ(kVisaInterfaceTcpip, type);
    EXPECT_EQ(0, number);
    EXPECT_EQ("SOCKET", sessionType);
    EXPECT_FALSE(interfaceName.empty());

    // The trigger reaches the meter as "*TRG" under the IEEE 488.2 protocol; other trigger protocols are the
    // stand-in's to refuse.
    sim.ClearReceivedLines();
    // This depends on the 488.2 strings protocol set earlier in the test.
    ASSERT_EQ(S_OK, session.get_LowLevelIo()->AssertTrigger(kVisaTriggerDefault));
    // The line crosses a socket, so the test waits up to two seconds for it. The ASSERT also keeps
    // front() from running on an empty list.
    ASSERT_TRUE(sim.WaitForLines(1, std::chrono::milliseconds(2000)));
    EXPECT_EQ("*TRG", sim.ReceivedLines().front());
    EXPECT_EQ(VISA_E_NSUP_OPER, session.get_LowLevelIo()->AssertTrigger(kVisaTriggerSync));
}

} // namespace
