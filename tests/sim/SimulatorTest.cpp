/*
 * Runs a Simulator inside the test process, talks to it over sockets with one or more SimClients,
 * and compares the replies with the state and the record the simulator keeps. The fixture starts a
 * fresh simulator for each of its tests; tests that need other limits, or that start and stop it
 * themselves, build their own. A command without a reply gives no sign that it has run, so a test
 * waits for a later reply, or calls WaitForLines or WaitForBytes, before it reads the state. Some
 * tests also make the simulator stay silent, cut a reply or send canned text.
 */
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "sim/SimClient.h"
#include "sim/SimSignal.h"

namespace dorvex::sim {
namespace {

using namespace std::chrono_literals;
using testing::SimClient;

class SimulatorSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimConfig config;
        config.identity.serial = "S-123";
        config.maxLineLength = 256;
        simulator_ = std::make_unique<Simulator>(config);
        simulator_->Start();
        ASSERT_NE(simulator_->Port(), 0);
    }

    std::unique_ptr<Simulator> simulator_;
};

TEST_F(SimulatorSession, RawCommandSession)
{
    SimClient client(simulator_->Port());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Query("*IDN?"), "Brevalon,7452P,S-123,1.00");
    EXPECT_EQ(client.Query("*RST;*OPC?"), "1");
    // Several commands on one line, "\r\n" accepted as the end of line.
    ASSERT_TRUE(client.Send("VDC 10V;SPEED FAST;READ?\r\n"));
    const std::optional<std::string> reading = client.ReadLine();
    ASSERT_TRUE(reading);
    EXPECT_TRUE(std::regex_match(*reading, std::regex(R"([+-]\d\.\d{4}E[+-]\d{2})"))) << *reading;
    // *ESR? is read and cleared; EER? names the unknown command, then has nothing left.
    ASSERT_TRUE(client.Send("FROB\n"));
    // 32 is bit 5 of the standard event status register, a command error.
    EXPECT_EQ(client.Query("*ESR?"), "32");
    EXPECT_EQ(client.Query("*ESR?"), "0");
    EXPECT_EQ(client.Query("EER?"), "1");
    EXPECT_EQ(client.Query("EER?"), "0");

    const SimState state = simulator_->State();
    EXPECT_EQ(state.function, Function::DcVolts);
    EXPECT_EQ(state.range, "10V");
    EXPECT_EQ(state.rate, ReadingRate::Fast);
    EXPECT_EQ(simulator_->ReceivedLines(), (std::vector<std::string>{"*IDN?", "*RST;*OPC?", "VDC 10V;SPEED FAST;READ?",
                                                                     "FROB", "*ESR?", "*ESR?", "EER?", "EER?"}));
}

TEST_F(SimulatorSession, SilentMeterStillTakesCommands)
{
    SimClient client(simulator_->Port());
    simulator_->SetSilent(true);
    ASSERT_TRUE(client.Send("VAC 10V;*IDN?\n"));
    EXPECT_EQ(client.ReadLine(300ms), std::nullopt);
    EXPECT_EQ(simulator_->State().function, Function::AcVolts);
    simulator_->SetSilent(false);
    // The answer is the 1 of *OPC?, so the identity held back during the silence is dropped, not
    // sent late.
    EXPECT_EQ(client.Query("*OPC?"), "1");
}

TEST_F(SimulatorSession, CloseDuringReplyCutsTheReplyAndAcceptsAReconnect)
{
    {
        SimClient client(simulator_->Port());
        simulator_->CloseDuringNextReply(5);
        ASSERT_TRUE(client.Send("*IDN?\n"));
        EXPECT_EQ(client.ReadToEnd(), "Breva");
    }
    {
        SimClient client(simulator_->Port());
        simulator_->CloseDuringNextReply(); // half of "1\r\n"
        ASSERT_TRUE(client.Send("*OPC?\n"));
        // The reply is 3 bytes long and half of it rounds down to 1, so only the digit gets
        // through.
        EXPECT_EQ(client.ReadToEnd(), "1");
    }
    SimClient again(simulator_->Port());
    EXPECT_EQ(again.Query("*IDN?"), "Brevalon,7452P,S-123,1.00");
}

TEST_F(SimulatorSession, CannedQueuedAndLongReplies)
{
    SimClient client(simulator_->Port());
    simulator_->SetCannedReply("READ?", "OVLOAD");
    EXPECT_EQ(client.Query("READ?"), "OVLOAD");
    // A queued reply answers the next query whatever it is, and once only: READ? below gets its
    // canned text again.
    simulator_->QueueReply("xyz");
    EXPECT_EQ(client.Query("*IDN?"), "xyz");

    const std::string list = ReadingList(1'000'000);
    simulator_->SetCannedReply("READ?", list);
    EXPECT_EQ(client.Query("READ?"), list);
    // A short query after the long reply shows that no byte of it was left over in the stream.
    EXPECT_EQ(client.Query("*OPC?"), "1");
}

TEST_F(SimulatorSession, HostileInputIsDroppedAndTheMeterStaysUp)
{
    SimClient client(simulator_->Port());
    ASSERT_TRUE(client.Send(std::string(100'000, 'A') + "\n")); // beyond the 256-byte line cap
    // The length is given because the text starts with a zero byte, at which a string built from
    // the bare literal would end.
    ASSERT_TRUE(client.Send(std::string("\0\xff;;\x01", 5) + "\n"));
    // 40 is 32 + 8, a command error and a device error together. Each EER? takes one code off:
    // first 5, then 1, the code that FROB gave in RawCommandSession.
    EXPECT_EQ(client.Query("*ESR?;EER?;EER?"), "40;5;1");
    EXPECT_EQ(simulator_->ReceivedLines().size(), 2u); // the oversized line is not recorded
}

TEST_F(SimulatorSession, ServesSeveralClientsAndDisconnectsThemOnRequest)
{
    SimClient first(simulator_->Port());
    SimClient second(simulator_->Port());
    // Both talk to the same meter: the second may add a secondary that only the first one's setting allows.
    EXPECT_EQ(first.Query("VAC;*OPC?"), "1");
    EXPECT_EQ(second.Query("FREQ2;*ESR?"), "0");
    EXPECT_EQ(simulator_->State().secondary, SecondaryFunction::Frequency);
    simulator_->DisconnectClients();
    EXPECT_EQ(first.ReadToEnd(), "");
    EXPECT_EQ(second.ReadToEnd(), "");
}

// A long run keeps the latest 1024 lines in order, and WaitForLines still counts every one.
TEST_F(SimulatorSession, KeepsOnlyTheLatestLinesAndCountsThemAll)
{
    SimClient client(simulator_->Port());
    std::string burst;
    for (int i = 0; i < 1500; ++i)
        burst += "X" + std::to_string(i) + "\n";
    ASSERT_TRUE(client.Send(burst));
    // The lines of one connection run in order, so this answer comes after all 1500 lines have
    // been taken.
    EXPECT_EQ(client.Query("*OPC?"), "1");
    EXPECT_TRUE(simulator_->WaitForLines(1501, 5s));
    const std::vector<std::string> lines = simulator_->ReceivedLines();
    ASSERT_EQ(lines.size(), 1024u);
    // 1500 lines and the *OPC? make 1501, of which the first 1501 - 1024 = 477 are gone: X0 to
    // X476. Index 1022 is then X(477 + 1022) = X1499, and the last place, 1023, holds *OPC?.
    EXPECT_EQ(lines.front(), "X477");
    EXPECT_EQ(lines[1022], "X1499");
    EXPECT_EQ(lines.back(), "*OPC?");
}

// The client past the limit hears at once why it is not served; a client that leaves makes room for the next.
TEST(Simulator, AConnectionPastTheLimitIsRefusedAtOnceWithTheLimit)
{
    SimConfig config;
    config.maxClients = 2;
    Simulator simulator(config);
    simulator.Start();
    std::optional<SimClient> first(std::in_place, simulator.Port());
    SimClient second(simulator.Port());
    // Both answers must be in before the third client connects, so that the two places are surely
    // taken.
    EXPECT_EQ(first->Query("*OPC?"), "1");
    EXPECT_EQ(second.Query("*OPC?"), "1");

    SimClient third(simulator.Port());
    ASSERT_TRUE(third.Send("NULL\n*IDN?\n"));
    EXPECT_EQ(third.ReadToEnd(), std::string(kRefusalPrefix) + " 2 clients at once\r\n");
    EXPECT_FALSE(simulator.State().null); // nothing it sent was heard
    EXPECT_EQ(second.Query("*OPC?"), "1");

    first.reset();
    SimClient next(simulator.Port());
    EXPECT_EQ(next.Query("*IDN?"), "Brevalon,7452P,SN000001,1.00");
    EXPECT_EQ(simulator.ReceivedLines(), (std::vector<std::string>{"*OPC?", "*OPC?", "*OPC?", "*IDN?"}));
}

TEST_F(SimulatorSession, WaitForLinesSeesCommandsWithoutReplies)
{
    SimClient client(simulator_->Port());
    ASSERT_TRUE(client.Send("VDC 10V\nNULL\n"));
    ASSERT_TRUE(simulator_->WaitForLines(2, 5s));
    EXPECT_TRUE(simulator_->State().null);
    // The count includes the two lines already seen, so this waits for a third, and none comes.
    EXPECT_FALSE(simulator_->WaitForLines(3, 50ms));
}

TEST_F(SimulatorSession, RawBytesShowWritesThatEndNoLine)
{
    SimClient client(simulator_->Port());
    ASSERT_TRUE(client.Send("ABCDE"));
    ASSERT_TRUE(simulator_->WaitForBytes(5, 5s));
    EXPECT_EQ(simulator_->ReceivedBytes(), "ABCDE");
    EXPECT_TRUE(simulator_->ReceivedLines().empty());
    ASSERT_TRUE(client.Send("\r\nNULL\n"));
    // 5 bytes from before, 2 for the line end and 5 for NULL with its line feed make 12.
    ASSERT_TRUE(simulator_->WaitForBytes(12, 5s));
    EXPECT_TRUE(simulator_->State().null); // the line has run once its bytes are counted
    EXPECT_EQ(simulator_->ReceivedBytes(), "ABCDE\r\nNULL\n");
    EXPECT_EQ(simulator_->ReceivedByteCount(), 12u);
    EXPECT_EQ(simulator_->ReceivedLines(), (std::vector<std::string>{"ABCDE", "NULL"}));
    // Clearing the lines also clears the raw bytes and starts their count again at 0, so the last
    // wait times out.
    simulator_->ClearReceivedLines();
    EXPECT_EQ(simulator_->ReceivedBytes(), "");
    EXPECT_EQ(simulator_->ReceivedByteCount(), 0u);
    EXPECT_FALSE(simulator_->WaitForBytes(1, 50ms));
}

TEST(Simulator, RawByteRecordStopsAtItsCapWhileTheCountGoesOn)
{
    SimConfig config;
    config.maxRecordedBytes = 4;
    Simulator simulator(config);
    simulator.Start();
    SimClient client(simulator.Port());
    EXPECT_EQ(client.Query("*OPC?"), "1");
    EXPECT_EQ(client.Query("*OPC?"), "1");
    // Each *OPC? and its line feed are 6 bytes, 12 for both. The record keeps the first 4 and
    // drops what follows, unlike the line record, which keeps the latest.
    EXPECT_EQ(simulator.ReceivedBytes(), "*OPC");
    EXPECT_EQ(simulator.ReceivedByteCount(), 12u);
}

// The replies the driver must tell apart from readings: each over-range marker and text that holds no number.
TEST_F(SimulatorSession, EveryMarkerAndGarbageReachesTheClient)
{
    SimClient client(simulator_->Port());
    for (const char* query : {"READ?", "READ2?", "WATTS?", "VA?"}) {
        for (const char* reply : {"OVLOAD", "OPEN", "RANGE", "OVFLOW", "#garbage#"}) {
            simulator_->SetCannedReply(query, reply);
            EXPECT_EQ(client.Query(query), reply) << query;
            simulator_->QueueReply(reply);
            EXPECT_EQ(client.Query("*IDN?"), reply);
        }
    }
    EXPECT_EQ(client.Query("*ESR?"), "0"); // canned replies leave no error behind
}

TEST(Simulator, StopClosesOpenConnectionsAndCanStartAgain)
{
    Simulator simulator;
    simulator.Start();
    EXPECT_EQ(simulator.ResourceName(), "TCPIP::127.0.0.1::" + std::to_string(simulator.Port()) + "::SOCKET");
    SimClient client(simulator.Port());
    EXPECT_EQ(client.Query("*OPC?"), "1");
    simulator.Stop();
    EXPECT_EQ(client.ReadToEnd(), "");
    simulator.Stop(); // idempotent
    simulator.Start();
    // The port is asked for again, since a new start may choose another.
    SimClient next(simulator.Port());
    EXPECT_EQ(next.Query("*OPC?"), "1");
}

TEST(Simulator, StartOnABusyPortThrows)
{
    Simulator first;
    // Start without a port picks a free one; the second simulator is then given that very port.
    first.Start();
    Simulator second;
    EXPECT_THROW(second.Start(first.Port()), std::system_error);
}

} // namespace
} // namespace dorvex::sim
