// Opening resources: the names accepted, the clear failures, and what an open session says about itself.
#include "VisaComTestSupport.h"

namespace {

// One row of the refusal table: the resource name to open, the exact status expected back, and a
// fragment that the error text must contain. Matching a fragment leaves the rest of the wording
// free to change.
struct BadName {
    std::string name;
    HRESULT status;
    const char* descriptionPart;
};

TEST(ResourceManager, RefusesUnsupportedAndMalformedNamesWithADescription)
{
    // Most rows fail on the form of the name or on an interface type that isn't served. The last
    // row is well formed, so it gets as far as opening the device and reports VISA_E_RSRC_NFOUND
    // instead of VISA_E_INV_RSRC_NAME. The row with the embedded NUL passes its length, 14 (12
    // characters, the NUL and the x). Built from a plain C string it would end at the NUL and
    // become the well-formed ASRL1::INSTR.
    const BadName cases[] = {
        {"GPIB0::22::INSTR", VISA_E_NSUP_OPER, "not supported"},
        {"USB0::0x0957::0x1A07::MY123::INSTR", VISA_E_NSUP_OPER, "not supported"},
        {"TCPIP0::10.0.0.5::inst0::INSTR", VISA_E_NSUP_OPER, "not supported"},
        {"", VISA_E_INV_RSRC_NAME, "empty"},
        {"TCPIP::127.0.0.1::99999::SOCKET", VISA_E_INV_RSRC_NAME, "port"},
        {"TCPIP::127.0.0.1::50x5::SOCKET", VISA_E_INV_RSRC_NAME, "port"},
        {"TCPIP::host;rm -rf /::5025::SOCKET", VISA_E_INV_RSRC_NAME, "host"},
        {"TCPIP::::5025::SOCKET", VISA_E_INV_RSRC_NAME, "empty"},
        {"TCPIP::127.0.0.1:5025::SOCKET", VISA_E_INV_RSRC_NAME, "written TCPIP[board]::host::port::SOCKET"},
        {"TCPIP0::127.0.0.1::5025::extra::SOCKET", VISA_E_INV_RSRC_NAME, "written TCPIP[board]::host::port::SOCKET"},
        {"ASRL../../etc/passwd::INSTR", VISA_E_INV_RSRC_NAME, "Invalid"},
        {"ASRL1::INSTR::EXTRA", VISA_E_INV_RSRC_NAME, "ASRL[board]::INSTR"},
        {std::string("ASRL1::INSTR\0x", 14), VISA_E_INV_RSRC_NAME, "\\x00"},
        {"/dev/ttyS0", VISA_E_INV_RSRC_NAME, "supported are"},
        // A device path names a device below /dev and nothing else.
        {"ASRL/etc/passwd::INSTR", VISA_E_INV_RSRC_NAME, "below /dev/"},
        {"ASRL/dev/../etc/passwd::INSTR", VISA_E_INV_RSRC_NAME, "below /dev/"},
        {"ASRL/dev/::INSTR", VISA_E_INV_RSRC_NAME, "below /dev/"},
        {"ASRL/dev/tty S0::INSTR", VISA_E_INV_RSRC_NAME, "below /dev/"},
        {"ASRL/dev/ttyUSB0::SOCKET", VISA_E_INV_RSRC_NAME, "ASRL/dev/<device>::INSTR"},
        {"ASRL/dev/nonexistent-tty::INSTR", VISA_E_RSRC_NFOUND, "Cannot open serial device /dev/nonexistent-tty"},
    };
    CComPtr<IResourceManager> rm = ResourceManager();
    for (const BadName& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pointer for each row, so the null check below judges this open alone.
        CComPtr<IVisaSession> session;
        EXPECT_EQ(c.status, rm->Open(Bstr(c.name), NO_LOCK, 2000, Bstr(""), &session));
        EXPECT_FALSE(session);
        // The description belongs to the thread, so it is read here before the next row's open can
        // replace it.
        EXPECT_NE(std::string::npos, ThreadErrorDescription().find(c.descriptionPart));
    }
}

TEST(ResourceManager, RefusedConnectionSaysSo)
{
    // Declared outside the block because the number must outlive the peer that owned it.
    uint16_t port = 0;
    {
        LoopbackPeer closed; // bound and released: nothing listens there any more
        port = closed.Port();
    }
    CComPtr<IMessage> message;
    EXPECT_EQ(VISA_E_RSRC_NFOUND, OpenResource("TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET", message));
    // Kept in a string so that both checks, and the text printed when one fails, use the same
    // description.
    std::string description = ThreadErrorDescription();
    EXPECT_NE(std::string::npos, description.find("refused")) << description;
    EXPECT_NE(std::string::npos, description.find(std::to_string(port))) << description;
}

TEST(ResourceManager, AnOpenSocketSessionDescribesItsResource)
{
    LoopbackPeer peer;
    CComPtr<IMessage> message;
    // Lower case and without a board number on purpose: the name reported below must come back in
    // upper case with board 0 filled in, so tcpip:: becomes TCPIP0:: and ::socket becomes
    // ::SOCKET.
    ASSERT_EQ(S_OK, OpenResource("tcpip::127.0.0.1::" + std::to_string(peer.Port()) + "::socket", message));
    CComBSTR text;
    message->get_ResourceName(&text);
    EXPECT_EQ("TCPIP0::127.0.0.1::" + std::to_string(peer.Port()) + "::SOCKET", Narrow(text));
    message->get_SessionType(&text);
    EXPECT_EQ("SOCKET", Narrow(text));
    message->get_HardwareInterfaceName(&text);
    EXPECT_EQ("TCPIP0", Narrow(text));
    SHORT type = 0;
    message->get_HardwareInterfaceType(&type);
    EXPECT_EQ(INTF_TCPIP, type);

    // Defaults of a fresh session.
    LONG timeout = 0;
    BYTE term = 0;
    // Like the zeros above, these start as the opposite of the expected values, so a getter that
    // leaves its output untouched fails the test.
    VARIANT_BOOL termEnabled = VARIANT_TRUE, sendEnd = VARIANT_FALSE;
    message->get_Timeout(&timeout);
    message->get_TerminationCharacter(&term);
    message->get_TerminationCharacterEnabled(&termEnabled);
    message->get_SendEndEnabled(&sendEnd);
    EXPECT_EQ(2000, timeout);
    EXPECT_EQ('\n', term);
    EXPECT_EQ(VARIANT_FALSE, termEnabled);
    EXPECT_EQ(VARIANT_TRUE, sendEnd);
}

TEST(ResourceManager, RegisteringAgainKeepsTheClassesServed)
{
    // Registered at load already: a second registration changes nothing.
    EXPECT_EQ(S_OK, VisaComServerRegister());
    EXPECT_EQ(S_OK, VisaComServerRegister());
    CComPtr<IResourceManager> rm;
    // Creating an object shows that the class is still served after the repeated registration,
    // which the S_OK results alone would not.
    EXPECT_EQ(S_OK, rm.CoCreateInstance(CLSID_ResourceManager));
}

TEST(ResourceManager, BothClassIdentifiersAreServed)
{
    for (const CLSID& clsid : {CLSID_ResourceManager, CLSID_ResourceManagerAlt}) {
        CComPtr<IResourceManager> rm;
        EXPECT_EQ(S_OK, rm.CoCreateInstance(clsid));
    }
}

TEST(ResourceManager, ExclusiveOpenHoldsTheLock)
{
    LoopbackPeer peer;
    CComPtr<IVisaSession> owner;
    ASSERT_EQ(S_OK, ResourceManager()->Open(Bstr(peer.Resource()), EXCLUSIVE_LOCK, 2000, Bstr(""), &owner));
    CComPtr<IVisaSession> late;
    // The first session still holds the exclusive lock, so this open must fail. Its time-out is 50
    // instead of 2000 to keep the expected refusal short.
    EXPECT_EQ(VISA_E_RSRC_LOCKED, ResourceManager()->Open(Bstr(peer.Resource()), EXCLUSIVE_LOCK, 50, Bstr(""), &late));
    EXPECT_FALSE(late);
    // Close alone must give up the lock: owner still holds its reference when the next open
    // succeeds.
    owner->Close();
    EXPECT_EQ(S_OK, ResourceManager()->Open(Bstr(peer.Resource()), EXCLUSIVE_LOCK, 50, Bstr(""), &late));
}

} // namespace
