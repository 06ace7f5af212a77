// The formatted-I/O component bound to a socket session.
#include "VisaComTestSupport.h"

namespace {

TEST(FormattedIO, BufferedWritesAndWholeMessageReads)
{
    LoopbackPeer peer;
    CComPtr<IMessage> message;
    ASSERT_EQ(S_OK, OpenResource(peer.Resource(), message));
    peer.Accept();
    message->put_TerminationCharacterEnabled(VARIANT_TRUE);

    CComPtr<IFormattedIO488> io;
    ASSERT_EQ(S_OK, io.CoCreateInstance(CLSID_FormattedIO488));
    EXPECT_EQ(VISA_E_INV_SETUP, io->WriteString(Bstr("*IDN?\n"), VARIANT_TRUE)); // not bound yet
    ASSERT_EQ(S_OK, io->putref_IO(message));
    CComPtr<IMessage> bound;
    io->get_IO(&bound);
    EXPECT_EQ(message.p, bound.p);

    EXPECT_EQ(S_OK, io->WriteString(Bstr("CONF:VOLT;"), VARIANT_FALSE));
    EXPECT_EQ("", peer.Receive(50)); // still buffered
    EXPECT_EQ(S_OK, io->WriteString(Bstr("READ?\n"), VARIANT_TRUE));
    EXPECT_EQ("CONF:VOLT;READ?\n", peer.Receive());

    const std::string reply = std::string(6000, '7') + "\n";
    peer.Send(reply);
    CComBSTR text;
    EXPECT_EQ(S_OK, io->ReadString(&text));
    EXPECT_EQ(reply, Narrow(text));
}

} // namespace
