/*
 * Gives the buffer tests a real buffer and exchange over a fake channel and a recording reporter,
 * rebuilt by Make for other terminators or another allocator.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "io/session/InstrBuffer.h"
#include "fakes/lowlevelio/FakeLowLevelIo.h"
#include "fakes/lowlevelio/RecordingErrorReporter.h"

// A buffer over a scripted channel, with terminators "\n" unless a test makes its own.
class BufferTest : public ::testing::Test {
protected:
    void SetUp() override { Make("\n", "\n"); }

    void Make(const std::string& readTerminator, const std::string& writeTerminator,
              CInstrBuffer::AreaAllocator allocate = nullptr)
    {
        // The terminators are set before the buffer is built and its areas are allocated.
        rules.readTerminator = readTerminator;
        rules.writeTerminator = writeTerminator;
        buffer = std::make_unique<CInstrBuffer>(exchange, &io, &reporter, allocate);
        ASSERT_EQ(S_OK, buffer->AllocateAreas());
    }

    // Order matters: the exchange is built from the three members above it, and the buffer,
    // declared last, is destroyed first.
    FakeLowLevelIo io;
    RecordingErrorReporter reporter;
    CLineRules rules;
    CExchange exchange{&io, &reporter, rules};
    std::unique_ptr<CInstrBuffer> buffer;
};
