// Message sessions over TCP: how reads end, what a time-out keeps, Clear, writes and the closed session.
#include "VisaComTestSupport.h"

#include <algorithm>
#include <vector>

namespace {

class SocketSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, OpenResource(peer.Resource(), message));
        peer.Accept();
        ASSERT_EQ(S_OK, message->put_Timeout(1000));
    }
    void EnableTermChar() { ASSERT_EQ(S_OK, message->put_TerminationCharacterEnabled(VARIANT_TRUE)); }

    LoopbackPeer peer;
    CComPtr<IMessage> message;
};

struct ReadStep {
    LONG count;
    std::string data;
    HRESULT status;
};
struct ReadCase {
    const char* name;
    std::string sent;
    bool termChar;
    bool hangup; // the peer closes after sending: END
    std::vector<ReadStep> reads;
};

TEST_F(SocketSession, ReadsEndAtTermCharCountOrEndAndKeepTheRest)
{
    const ReadCase cases[] = {
        {"term char ends each read",
         "ab\ncd\n",
         true,
         false,
         {{100, "ab\n", VISA_S_TERM_CHAR}, {100, "cd\n", VISA_S_TERM_CHAR}}},
        {"count ends before the term char",
         "abcdef\n",
         true,
         false,
         {{4, "abcd", VISA_S_MAX_CNT}, {4, "ef\n", VISA_S_TERM_CHAR}}},
        {"term char exactly at the count",
         "abc\nx\n",
         true,
         false,
         {{4, "abc\n", VISA_S_TERM_CHAR}, {4, "x\n", VISA_S_TERM_CHAR}}},
        {"term char off: count only", "ab\ncd\n", false, false, {{4, "ab\nc", VISA_S_MAX_CNT}}},
        {"END when the peer closes", "tail", false, true, {{100, "tail", S_OK}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh connection.
        LoopbackPeer casePeer;
        CComPtr<IMessage> m;
        ASSERT_EQ(S_OK, OpenResource(casePeer.Resource(), m));
        casePeer.Accept();
        m->put_TerminationCharacterEnabled(c.termChar ? VARIANT_TRUE : VARIANT_FALSE);
        casePeer.Send(c.sent);
        if (c.hangup)
            casePeer.Hangup();
        for (const ReadStep& step : c.reads) {
            std::string text;
            EXPECT_EQ(step.status, ReadText(m, step.count, text));
            EXPECT_EQ(step.data, text);
        }
    }
}

TEST_F(SocketSession, ReplySplitOverManySegmentsArrivesWhole)
{
    EnableTermChar();
    const std::string reply = "+1.23456789012345E+00,+2.5E-03,OVLD\n";
    std::thread sender([&] {
        for (char c : reply) {
            peer.Send(std::string(1, c));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::string text;
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 4096, text));
    sender.join();
    EXPECT_EQ(reply, text);
}

// Small reads of a long reply are served from pieces received ahead, one reply after the other.
TEST_F(SocketSession, ReplyLongerThan4096BytesComesInCountSizedChunks)
{
    EnableTermChar();
    for (std::size_t length : {10000u, 600000u, 3u}) {
        SCOPED_TRACE(length);
        std::string reply;
        for (int i = 0; reply.size() < length; ++i)
            reply += std::to_string(i) + ",";
        reply += "\n";
        std::thread sender([&] { peer.Send(reply + "next\n"); });
        std::string all;
        HRESULT hr = VISA_S_MAX_CNT;
        int reads = 0;
        while (hr == VISA_S_MAX_CNT) {
            SAFEARRAY* psa = nullptr;
            hr = message->Read(4096, &psa);
            ASSERT_TRUE(SUCCEEDED(hr));
            all.append(static_cast<const char*>(psa->pvData), psa->rgsabound[0].cElements);
            SafeArrayDestroy(psa);
            ++reads;
        }
        sender.join();
        EXPECT_EQ(VISA_S_TERM_CHAR, hr);
        EXPECT_TRUE(reply == all);
        EXPECT_EQ(static_cast<int>((reply.size() + 4095) / 4096), reads);
        std::string next;
        EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 4096, next));
        EXPECT_EQ("next\n", next);
    }
}

// Large reads into a new array (Read) and into the caller's memory (ReadInto) end alike.
class SocketSessionLargeReads : public SocketSession, public ::testing::WithParamInterface<bool> {
protected:
    HRESULT Read(LONG count, std::string& text)
    {
        if (GetParam()) {
            CComPtr<IMessageMemory> into;
            EXPECT_EQ(S_OK, message.QueryInterface(&into));
            std::vector<BYTE> buffer(static_cast<std::size_t>(count) + 1, 0xEE);
            LONG read = -1;
            const HRESULT hr = into->ReadInto(count, buffer.data(), &read);
            EXPECT_EQ(0xEE, buffer[static_cast<std::size_t>(count)]) << "nothing past the count";
            text.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(std::max<LONG>(read, 0)));
            return hr;
        }
        SAFEARRAY* psa = nullptr;
        const HRESULT hr = message->Read(count, &psa);
        text.assign(psa ? static_cast<const char*>(psa->pvData) : "", psa ? psa->rgsabound[0].cElements : 0);
        SafeArrayDestroy(psa);
        return hr;
    }
};

INSTANTIATE_TEST_SUITE_P(IntoArrayOrCallersBuffer, SocketSessionLargeReads, ::testing::Bool());

// Megabytes in one read, received in place: exactly the count, never a byte of the next message, and a time-out
// drops what arrived with the rest of its message.
TEST_P(SocketSessionLargeReads, TakeExactlyTheirCountAndKeepTheRest)
{
    // Counts are under test, not speed: a loaded machine under a sanitizer may need seconds for 3 MB.
    ASSERT_EQ(S_OK, message->put_Timeout(60000));
    std::string block(3 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>('a' + i % 23);
    auto read = [&](LONG count, std::string& text) { return Read(count, text); };
    std::string text;
    {
        std::thread sender([&] { peer.Send(block + "tail\n"); });
        EXPECT_EQ(VISA_S_MAX_CNT, read(static_cast<LONG>(block.size()), text));
        sender.join();
    }
    EXPECT_TRUE(text == block);
    EnableTermChar();
    EXPECT_EQ(VISA_S_TERM_CHAR, read(100, text));
    EXPECT_EQ("tail\n", text);

    // The term char far into a large read, with the next reply behind it in the same segments.
    {
        std::thread sender([&] { peer.Send(block.substr(0, 300000) + "\nnext\n"); });
        EXPECT_EQ(VISA_S_TERM_CHAR, read(1 << 20, text));
        sender.join();
    }
    EXPECT_TRUE(text == block.substr(0, 300000) + "\n");
    EXPECT_EQ(VISA_S_TERM_CHAR, read(100, text));
    EXPECT_EQ("next\n", text);

    ASSERT_EQ(S_OK, message->put_Timeout(150));
    {
        std::thread sender([&] { peer.Send(block.substr(0, 200000)); });
        EXPECT_EQ(VISA_E_TMO, read(1 << 20, text));
        sender.join();
    }
    // What the failed read gathered is gone; the stand-in moves bytes, so the rest of the message is the next read's
    // (the session above it knows that it is a rest), and the next message follows it.
    peer.Send(block.substr(200000, 100000) + "\nnext\n");
    EXPECT_EQ(VISA_S_TERM_CHAR, read(1 << 20, text));
    EXPECT_TRUE(text == block.substr(200000, 100000) + "\n");
    EXPECT_EQ(VISA_S_TERM_CHAR, read(100, text));
    EXPECT_EQ("next\n", text);
}

// A read cut by a time-out drops what it gathered and says how much; what comes after it is the next read's.
TEST_F(SocketSession, TimeoutFailsWithDescriptionAndDropsWhatItGathered)
{
    EnableTermChar();
    ASSERT_EQ(S_OK, message->put_Timeout(150));
    peer.Send("+1.5");
    std::string text;
    EXPECT_EQ(VISA_E_TMO, ReadText(message, 100, text));
    EXPECT_EQ("Timeout expired before the read completed (150 ms; 4 bytes received and dropped).",
              ThreadErrorDescription());
    // The count in words that fit it.
    EXPECT_EQ(VISA_E_TMO, ReadText(message, 100, text));
    EXPECT_EQ("Timeout expired before the read completed (150 ms; nothing received).", ThreadErrorDescription());
    peer.Send("+");
    EXPECT_EQ(VISA_E_TMO, ReadText(message, 100, text));
    EXPECT_EQ("Timeout expired before the read completed (150 ms; 1 byte received and dropped).",
              ThreadErrorDescription());
    HRESULT last = S_OK;
    message->get_LastStatus(&last);
    EXPECT_EQ(VISA_E_TMO, last);

    peer.Send("E+00\n");
    peer.Send("+2.5\n");
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text));
    EXPECT_EQ("E+00\n", text);
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text));
    EXPECT_EQ("+2.5\n", text);
}

// A time-out of 0 takes what has arrived and waits for nothing; an infinite one waits as long as the reply takes.
TEST_F(SocketSession, ZeroAndInfiniteTimeouts)
{
    EnableTermChar();
    ASSERT_EQ(S_OK, message->put_Timeout(0));
    std::string text;
    EXPECT_EQ(VISA_E_TMO, ReadText(message, 100, text));
    peer.Send("1\n");
    HRESULT hr = VISA_E_TMO;
    for (int tries = 0; tries < 1000 && hr == VISA_E_TMO; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // until the reply has arrived
        hr = ReadText(message, 100, text);
    }
    EXPECT_EQ(VISA_S_TERM_CHAR, hr);
    EXPECT_EQ("1\n", text);

    ASSERT_EQ(S_OK, message->put_Timeout(VISA_TMO_INFINITE));
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        peer.Send("2\n");
    });
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text));
    sender.join();
    EXPECT_EQ("2\n", text);

    ASSERT_EQ(S_OK, message->put_Timeout(150));
    EXPECT_EQ(VISA_E_TMO, ReadText(message, 100, text));
}

TEST_F(SocketSession, ClearDiscardsPendingInput)
{
    EnableTermChar();
    peer.Send("stale 1\nstale 2\n");
    std::string text;
    ASSERT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text)); // "stale 2" now waits in the session
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(S_OK, message->Clear());
    peer.Send("fresh\n");
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text));
    EXPECT_EQ("fresh\n", text);
}

TEST_F(SocketSession, WritesSendExactlyTheBytes)
{
    LONG written = 0;
    EXPECT_EQ(S_OK, message->WriteString(Bstr("*IDN?\n"), &written));
    EXPECT_EQ(6, written);
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 4);
    std::memcpy(psa->pvData, "\x00\xFF\n#", 4);
    EXPECT_EQ(S_OK, message->Write(&psa, 3, &written));
    EXPECT_EQ(3, written);
    EXPECT_EQ(E_INVALIDARG, message->Write(&psa, 5, &written)); // more than the array holds
    SafeArrayDestroy(psa);
    // From the client's own memory: exactly the count, nothing past it.
    CComPtr<IMessageMemory> memory;
    ASSERT_EQ(S_OK, message.QueryInterface(&memory));
    const BYTE bytes[] = {'R', 0, '\n', 'X'};
    EXPECT_EQ(S_OK, memory->WriteFrom(bytes, 3, &written));
    EXPECT_EQ(3, written);
    EXPECT_EQ(E_INVALIDARG, memory->WriteFrom(bytes, -1, &written));
    EXPECT_EQ(0, written);
    EXPECT_EQ(std::string("*IDN?\n\x00\xFF\nR\x00\n", 12), peer.Receive());
}

TEST_F(SocketSession, PeerHangupIsConnectionLost)
{
    peer.Hangup();
    std::string text;
    EXPECT_EQ(VISA_E_CONN_LOST, ReadText(message, 10, text));
    EXPECT_FALSE(ThreadErrorDescription().empty());
}

// What a drop takes comes back to the caller up to the size it offers, from what the session had received ahead and
// from the system alike, even when the drop then finds the peer gone: a refusal sent before a hangup stays known.
TEST_F(SocketSession, DropArrivedHandsBackTheHeadOfWhatItDroppedEvenWhenThePeerHasGone)
{
    CComPtr<IMessageMemory> memory;
    ASSERT_EQ(S_OK, message.QueryInterface(&memory));
    peer.Send("refused: no room\r\n");
    peer.Hangup();
    std::string text;
    ASSERT_EQ(VISA_S_MAX_CNT, ReadText(message, 3, text)); // the rest waits in the session, or still in the system
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    BYTE head[10] = {};
    LONG kept = -1;
    LONG dropped = -1;
    EXPECT_EQ(VISA_E_CONN_LOST, memory->DropArrived(sizeof head, head, &kept, &dropped));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), static_cast<std::size_t>(kept)), "used: no r");
    EXPECT_EQ(dropped, 15);
    EXPECT_EQ(E_POINTER, memory->DropArrived(4, nullptr, &kept, &dropped));
}

TEST_F(SocketSession, CloseFreesTheConnectionAndEndsTheSession)
{
    EXPECT_EQ(S_OK, message->Close());
    peer.Receive(500);
    EXPECT_TRUE(peer.SawEof());
    std::string text;
    EXPECT_EQ(VISA_E_INV_OBJECT, ReadText(message, 10, text));
    EXPECT_NE(std::string::npos, ThreadErrorDescription().find("closed"));
    EXPECT_EQ(VISA_E_INV_OBJECT, message->Close());
}

TEST_F(SocketSession, StatusByteAndTriggerNeed488Strings)
{
    SHORT stb = 0;
    EXPECT_EQ(VISA_E_NSUP_OPER, message->ReadSTB(&stb));
    EXPECT_NE(std::string::npos, ThreadErrorDescription().find("P_4882_STRS"));

    ASSERT_EQ(S_OK, message->put_IOProtocol(P_4882_STRS));
    std::thread instrument([&] {
        EXPECT_EQ("*STB?\n", peer.Receive());
        peer.Send("72\n");
    });
    EXPECT_EQ(S_OK, message->ReadSTB(&stb));
    instrument.join();
    EXPECT_EQ(72, stb);
    EXPECT_EQ(S_OK, message->AssertTrigger(TRIG_PROT_DEFAULT));
    EXPECT_EQ("*TRG\n", peer.Receive());
    EXPECT_EQ(VISA_E_NSUP_ATTR_STATE, message->put_IOProtocol(P_HS488));
}

TEST_F(SocketSession, AttributesMirrorThePropertiesAndRefuseWhatTheyCannotHold)
{
    CComVariant v;
    ASSERT_EQ(S_OK, message->GetAttribute(VISA_ATTR_TMO_VALUE, &v));
    EXPECT_EQ(VT_I4, v.vt);
    EXPECT_EQ(1000, v.lVal);

    CComVariant dollar(static_cast<LONG>('$'));
    EXPECT_EQ(S_OK, message->SetAttribute(VISA_ATTR_TERMCHAR, dollar));
    BYTE term = 0;
    message->get_TerminationCharacter(&term);
    EXPECT_EQ('$', term);

    CComVariant tooBig(static_cast<LONG>(300));
    EXPECT_EQ(VISA_E_NSUP_ATTR_STATE, message->SetAttribute(VISA_ATTR_TERMCHAR, tooBig));
    EXPECT_EQ(VISA_E_ATTR_READONLY, message->SetAttribute(VISA_ATTR_RSRC_NAME, dollar));
    EXPECT_EQ(VISA_E_NSUP_ATTR, message->GetAttribute(0x3FFF0999, &v));

    ASSERT_EQ(S_OK, message->GetAttribute(VISA_ATTR_RSRC_CLASS, &v));
    EXPECT_EQ("SOCKET", Narrow(v.bstrVal));
}

TEST_F(SocketSession, LocksKeepOtherSessionsOutUntilReleased)
{
    CComPtr<IMessage> other;
    ASSERT_EQ(S_OK, OpenResource(peer.Resource(), other));
    CComBSTR key;
    ASSERT_EQ(S_OK, message->LockRsrc(EXCLUSIVE_LOCK, 0, nullptr, &key));

    LONG written = 0;
    EXPECT_EQ(VISA_E_RSRC_LOCKED, other->WriteString(Bstr("X\n"), &written));
    CComBSTR otherKey;
    EXPECT_EQ(VISA_E_RSRC_LOCKED, other->LockRsrc(SHARED_LOCK, 20, Bstr("k"), &otherKey));
    EXPECT_EQ(VISA_E_SESN_NLOCKED, other->UnlockRsrc());

    EXPECT_EQ(S_OK, message->UnlockRsrc());
    ASSERT_EQ(S_OK, message->LockRsrc(SHARED_LOCK, 0, Bstr("bench-7"), &key));
    EXPECT_EQ("bench-7", Narrow(key));
    EXPECT_EQ(S_OK, other->LockRsrc(SHARED_LOCK, 0, Bstr("bench-7"), &otherKey)); // same key: shared
    EXPECT_EQ(S_OK, other->WriteString(Bstr("X\n"), &written));
    message->Close(); // closing gives up the session's locks
    EXPECT_EQ(S_OK, other->UnlockRsrc());
    EXPECT_EQ(VISA_E_INV_ACC_MODE, other->LockRsrc(static_cast<AccessMode>(7), 0, nullptr, &otherKey));
}

TEST_F(SocketSession, OffersOnlyTheMessageBasedInterfaces)
{
    CComPtr<IEventManager> events;
    EXPECT_EQ(S_OK, message.QueryInterface(&events));
    CComPtr<IAsyncMessage> async;
    CComPtr<IRegister> reg;
    CComPtr<ISharedRegister> shared;
    EXPECT_EQ(E_NOINTERFACE, message.QueryInterface(&async));
    EXPECT_EQ(E_NOINTERFACE, message.QueryInterface(&reg));
    EXPECT_EQ(E_NOINTERFACE, message.QueryInterface(&shared));

    EXPECT_EQ(VISA_E_INV_EVENT, events->EnableEvent(EVENT_SERVICE_REQ, EVENT_QUEUE, 0));
    EXPECT_FALSE(ThreadErrorDescription().empty());
    EXPECT_EQ(S_OK, events->DisableEvent(ALL_ENABLED_EVENTS, EVENT_ALL_MECH, 0));
}

} // namespace
