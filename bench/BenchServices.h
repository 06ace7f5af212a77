#pragma once
// What a session or buffer needs from the driver, reduced to what the benchmarks need: the
// driver's own error reporter (never called on the measured paths), a poller that finds no
// error and an enumeration formatter that knows no enumeration.

#include "contracts/ICallContextProvider.h"
#include "contracts/IEnumFormatter.h"
#include "contracts/IInstrErrorPoller.h"
#include "com/errors/DorvexErrorReporter.h"

class CBenchCallContext final : public ICallContextProvider {
public:
    const CCallContext* GetCallContext() override
    {
        static constexpr CCallContext context{IID{}, "IDorvexBench", "Run", "IDorvexBench.Run"};
        return &context;
    }
};

class CBenchPoller final : public IInstrErrorPoller {
public:
    HRESULT CheckInstrumentStatus() override { return S_OK; }
};

class CBenchEnums final : public IEnumFormatter {
public:
    HRESULT FormatEnum(const std::string&, LONG, std::string&) override { return E_NOTIMPL; }
    HRESULT ParseEnum(const std::string&, const std::string&, LONG&) override { return E_NOTIMPL; }
    LONG GetEnumMaxLength(const std::string&) override { return 0; }
};

struct CBenchServices {
    CBenchCallContext context;
    CDorvexErrorReporter reporter{CLSID{}, &context};
    CBenchPoller poller;
    CBenchEnums enums;
};
