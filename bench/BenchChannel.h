#pragma once
// The session buffer over an in-memory instrument, with the driver's own error reporter
// (which the measured paths never call), as the benchmarks of the format engines use it.

#include "bench/MemoryLowLevelIo.h"
#include "core/driver/ICallContextProvider.h"
#include "core/errors/DorvexErrorReporter.h"
#include "io/session/InstrBuffer.h"

#include <string_view>

class CBenchCallContext final : public ICallContextProvider {
public:
    const CCallContext* GetCallContext() override
    {
        static const CCallContext context(IID{}, "IDorvexBench", "Run");
        return &context;
    }
};

struct CBenchChannel {
    CMemoryLowLevelIo io;
    CBenchCallContext context;
    CDorvexErrorReporter reporter{CLSID{}, &context};
    CInstrBuffer buffer{&io, &reporter, "\n", 1, "\n", 1};

    CBenchChannel() { ok = SUCCEEDED(buffer.AllocateAreas()); }

    // Serves message from its start to a buffer holding nothing of an earlier one.
    void Serve(std::string_view message)
    {
        buffer.FlushReadBuffer();
        io.Serve(message);
    }

    bool ok = false;
};
