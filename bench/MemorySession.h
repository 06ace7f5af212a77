#pragma once
// The driver's base session over the in-memory instrument: the typed reads and writes of the
// session, on its own buffer, with the raw transfers served from memory. The VISA-level
// settings are plain fields; nothing on the measured paths polls or locks.

#include "bench/BenchServices.h"
#include "bench/MemoryLowLevelIo.h"
#include "io/session/IoSession.h"

#include <string_view>

class CMemorySession final : public CIoSession {
public:
    CMemorySession()
    {
        ok = SUCCEEDED(CIoSession::Initialize("MEMORY", &m_services.poller, &m_services.reporter, &m_services.enums));
    }

    // Serves message from its start to a session holding nothing of an earlier one.
    void Serve(std::string_view message)
    {
        FlushReadBuffer(-2);
        io.Serve(message);
    }

    CMemoryLowLevelIo io;
    bool ok = false;

    HRESULT ReadStatusByte(short* statusByte) override
    {
        *statusByte = 0;
        return S_OK;
    }
    HRESULT Clear() override { return S_OK; }
    HRESULT SetTimeout(LONG milliseconds) override
    {
        m_timeout = milliseconds;
        return S_OK;
    }
    HRESULT GetTimeout(LONG* milliseconds) override
    {
        *milliseconds = m_timeout;
        return S_OK;
    }
    HRESULT SetTerminationCharacter(BYTE character) override
    {
        m_termChar = character;
        return S_OK;
    }
    HRESULT GetTerminationCharacter(BYTE* character) override
    {
        *character = m_termChar;
        return S_OK;
    }
    HRESULT SetTerminationCharacterEnabled(bool enabled) override { return io.SetTerminationCharacterEnabled(enabled); }
    HRESULT GetTerminationCharacterEnabled(bool* enabled) override
    {
        return io.GetTerminationCharacterEnabled(enabled);
    }
    HRESULT Lock(int, LONG, const std::string&, std::string&) override { return S_OK; }
    HRESULT Unlock() override { return S_OK; }

    HRESULT SetSendEndEnabled(bool enabled) override { return io.SetSendEndEnabled(enabled); }
    HRESULT GetSendEndEnabled(bool* enabled) override { return io.GetSendEndEnabled(enabled); }

private:
    IExchangeChannel* Channel() override { return &io; }

    CBenchServices m_services;
    LONG m_timeout = 2000;
    BYTE m_termChar = '\n';
};
