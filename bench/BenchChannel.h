#pragma once
// The session buffer over an in-memory instrument, as the benchmarks of the format engines
// use it.

#include "bench/BenchServices.h"
#include "bench/MemoryLowLevelIo.h"
#include "io/session/InstrBuffer.h"

#include <string_view>

struct CBenchChannel {
    CMemoryLowLevelIo io;
    CBenchServices services;
    CLineRules rules;
    CExchange exchange{&io, &services.reporter, rules};
    CInstrBuffer buffer{exchange, &io, &services.reporter};

    CBenchChannel() { ok = SUCCEEDED(buffer.AllocateAreas()); }

    // Serves message from its start to a buffer holding nothing of an earlier one.
    void Serve(std::string_view message)
    {
        buffer.FlushReadBuffer();
        io.Serve(message);
    }

    bool ok = false;
};
