// A meter that refuses a connection with a line and closes it (the simulator past its client limit): whichever call
// finds the connection closed quotes the line, Initialize when it asks "*IDN?", else the first call that sends.
#include "MeterReaders.h"

#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RefusedConnection, TheCallThatFindsItClosedQuotesTheRefusal)
{
    DorvexClassRegistration<QuickDorvex> registration;
    dorvex::sim::SimConfig config;
    config.maxClients = 1;
    dorvex::sim::Simulator sim(config);
    sim.Start();
    ComReader holder; // the one client the meter serves
    ASSERT_TRUE(holder.Open(sim.ResourceName())) << holder.Error();
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const std::unique_ptr<Reader> reader = way.make();
        std::string error;
        double value = -1;
        if (!reader->Open(sim.ResourceName())) {
            error = reader->Error();
        } else {
            EXPECT_FALSE(reader->Read(value)) << value;
            error = reader->Error();
        }
        EXPECT_NE(error.find(dorvex::sim::kRefusalPrefix), std::string::npos) << error;
    }
}

} // namespace
