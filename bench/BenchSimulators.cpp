/*
 * Builds the loopback benchmarks' peers and replies on first use, as function-local statics that
 * every later call shares until the process exits.
 */
#include "bench/BenchSimulators.h"

#include "bench/InstrumentData.h"

#include <array>
#include <memory>

dorvex::sim::Simulator& BenchSimulator(int n)
{
    // The first call starts all eight, whichever n it asks for; n itself is not range-checked
    // below.
    static const auto simulators = [] {
        std::array<std::unique_ptr<dorvex::sim::Simulator>, kBenchSimulators> all;
        for (auto& s : all) {
            s = std::make_unique<dorvex::sim::Simulator>();
            s->Start();
        }
        return all;
    }();
    return *simulators[static_cast<std::size_t>(n)];
}

const CBenchReplies& BenchReplies()
{
    static const CBenchReplies replies = [] {
        CBenchReplies made;
        made.blockReadings = MakeBlockReadings(CBenchReplies::kBlockDoubles);
        made.block = MakeDoubleBlock(made.blockReadings, made.blockOffset);
        made.listReadings = MakeReadings(CBenchReplies::kListLength);
        made.list = MakeReadingList(made.listReadings);
        return made;
    }();
    return replies;
}

// The first call also builds the replies if nothing has yet; they are complete before the peer is,
// so at exit they are destroyed after it.
CLoopbackPeer& BenchPeer()
{
    // The driver asks for the identity when it opens a session.
    static CLoopbackPeer peer({{"*IDN?", "Brevalon,7452P,SN000001,1.00\r\n"},
                               {"BLOCK?", BenchReplies().block},
                               {"LIST?", BenchReplies().list}});
    return peer;
}
