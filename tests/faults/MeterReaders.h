#pragma once
// The two ways a program meets the meter: the coclass created through the COM runtime, and a session of the C
// functions. Each reads, resets, disables, sets the reading rate (a setter the status poll follows), asks for the
// meter's error, writes and reads past the driver on each direct surface it has, and tells the text and status of its
// last failure. The driver class is the real one, with an I/O time-out short enough for a quick suite.

#include "c_api/include/dorvex.h"
#include "com/identity/DorvexIds.h"
#include "fakes/dorvexclass/CApiFixture.h"
#include "fakes/dorvexclass/DorvexClassObject.h"
#include "fakes/driver/ErrorInfoProbe.h"

#include <comlib/comlib.h>
#include <sys/resource.h>
#include <ivi/dmm.h>
#include <visacom/VisaCom.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Short for a quick suite, long enough for a loaded machine to meet a prompt reply.
inline constexpr LONG kTimeoutMs = 400;
// How long the meter's reset may take (the driver's own figure for it).
inline constexpr LONG kResetTimeoutMs = 2000;

inline std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// The process's peak resident memory so far, in kilobytes.
inline long MaxResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The driver class as it is, with an I/O time-out of the test's choice.
template <LONG Timeout>
class TimedDorvex : public Dorvex {
public:
    HRESULT ResetState() override
    {
        const HRESULT hr = Dorvex::ResetState();
        if (!GetSimulate())
            GetVisaComSession()->SetTimeout(Timeout);
        return hr;
    }
};
using QuickDorvex = TimedDorvex<kTimeoutMs>;

// The options of a session without the status poll, and of one with it.
inline constexpr const char* kNoPoll = "QueryInstrStatus=false";
inline constexpr const char* kPolled = "QueryInstrStatus=true";

// One surface that writes and reads past the driver's own queries.
struct DirectWay {
    const char* name;
    std::function<bool(const std::string&)> write; // success
    std::function<bool(std::string&)> read;        // success; the reply
};

class Reader {
public:
    virtual ~Reader() = default;
    virtual bool Open(const std::string& resource, const char* options = kNoPoll, bool reset = false) = 0;
    virtual bool Read(double& value) = 0; // success
    virtual bool Reset() = 0;
    virtual bool Disable() = 0;
    // The reading rate set to fast: a setter the status poll follows when it is on.
    virtual bool ReadingRate() = 0;
    virtual bool ErrorQuery(long& code) = 0;
    // Writes `line` straight to the meter, past the driver's own queries.
    virtual bool WriteDirect(const std::string& line) = 0;
    // Reads a reply straight from the meter, through the surface WriteDirect writes to.
    virtual bool ReadDirect(std::string& reply) = 0;
    // Reads at most `count` bytes straight from the meter: what VISA's count read gives.
    virtual bool ReadDirectPart(long count, std::string& reply) = 0;
    // Every direct surface of this way, WriteDirect's first.
    virtual std::vector<DirectWay> DirectWays() = 0;
    // The session's own message object that the coclass's DirectIO hands out; none in C.
    virtual IMessage* Io() = 0;
    virtual std::string Error() = 0; // the text of the last failure
    virtual long Status() const = 0; // the status of the last call
    virtual IDorvexSystem* System() = 0;
};

class ComReader : public Reader {
public:
    bool Open(const std::string& resource, const char* options = kNoPoll, bool reset = false) override
    {
        // Created as a client creates it, through the COM runtime's class table.
        if (FAILED(CoCreateInstance(CLSID_Dorvex, nullptr, CLSCTX_INPROC_SERVER, uuidof<IIviDriver>(),
                                    reinterpret_cast<void**>(&m_driver))))
            return false;
        const CComBSTR name(resource.c_str());
        return SUCCEEDED(m_hr = m_driver->Initialize(name, VARIANT_FALSE, reset ? VARIANT_TRUE : VARIANT_FALSE,
                                                     CComBSTR(options))) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IIviDmmMeasurement>(),
                                                  reinterpret_cast<void**>(&m_measurement))) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IIviDriverUtility>(), reinterpret_cast<void**>(&m_utility))) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IDorvex>(), reinterpret_cast<void**>(&m_dorvex))) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IDorvexSystem>(), reinterpret_cast<void**>(&m_system))) &&
               SUCCEEDED(m_system->get_DirectIO(&m_formatted)) && m_formatted &&
               SUCCEEDED(m_formatted->get_IO(&m_io)) && m_io;
    }
    bool Read(double& value) override { return SUCCEEDED(m_hr = m_measurement->Read(kTimeoutMs, &value)); }
    bool Reset() override { return SUCCEEDED(m_hr = m_utility->Reset()); }
    bool Disable() override { return SUCCEEDED(m_hr = m_utility->Disable()); }
    bool ReadingRate() override { return SUCCEEDED(m_hr = m_dorvex->ReadingRate(DorvexReadingRateFast)); }
    bool ErrorQuery(long& code) override
    {
        LONG got = -1;
        CComBSTR message;
        m_hr = m_utility->ErrorQuery(&got, &message);
        code = got;
        return SUCCEEDED(m_hr);
    }
    bool WriteDirect(const std::string& line) override
    {
        return SUCCEEDED(m_hr = m_system->WriteString(CComBSTR(line.c_str())));
    }
    bool ReadDirect(std::string& reply) override { return Text(m_system->ReadString(&m_text), reply); }
    bool ReadDirectPart(long count, std::string& reply) override
    {
        return Text(m_io->ReadString(static_cast<LONG>(count), &m_text), reply);
    }
    std::vector<DirectWay> DirectWays() override
    {
        return {
            {"IDorvexSystem", [this](const std::string& line) { return WriteDirect(line); },
             [this](std::string& reply) { return ReadDirect(reply); }},
            {"DirectIO",
             [this](const std::string& line) {
                 return SUCCEEDED(m_hr = m_formatted->WriteString(CComBSTR(line.c_str()), VARIANT_TRUE));
             },
             [this](std::string& reply) { return Text(m_formatted->ReadString(&m_text), reply); }},
            {"DirectIO.IO",
             [this](const std::string& line) {
                 LONG written = 0;
                 return SUCCEEDED(m_hr = m_io->WriteString(CComBSTR(line.c_str()), &written)) &&
                        written == static_cast<LONG>(line.size());
             },
             [this](std::string& reply) { return Text(m_io->ReadString(4096, &m_text), reply); }},
        };
    }
    IMessage* Io() override { return m_io; }
    std::string Error() override { return ErrorInfoProbe::Take().description; }
    long Status() const override { return m_hr; }
    IDorvexSystem* System() override { return m_system; }
    ~ComReader() override
    {
        if (m_driver)
            m_driver->Close();
    }

private:
    bool Text(HRESULT hr, std::string& reply)
    {
        m_hr = hr;
        reply = SUCCEEDED(hr) ? NarrowFromBstr(m_text) : std::string();
        m_text.Empty();
        return SUCCEEDED(hr);
    }

    CComPtr<IIviDriver> m_driver;
    CComPtr<IIviDmmMeasurement> m_measurement;
    CComPtr<IIviDriverUtility> m_utility;
    CComPtr<IDorvex> m_dorvex;
    CComPtr<IDorvexSystem> m_system;
    CComPtr<IFormattedIO488> m_formatted;
    CComPtr<IMessage> m_io;
    CComBSTR m_text;
    HRESULT m_hr = S_OK;
};

class CReader : public Reader {
public:
    bool Open(const std::string& resource, const char* options = kNoPoll, bool reset = false) override
    {
        m_resource = resource;
        return (m_status = dorvex_InitWithOptions(m_resource.data(), VI_FALSE, reset ? VI_TRUE : VI_FALSE, options,
                                                  &m_vi)) == VI_SUCCESS;
    }
    bool Read(double& value) override { return (m_status = dorvex_Read(m_vi, kTimeoutMs, &value)) >= VI_SUCCESS; }
    bool Reset() override { return (m_status = dorvex_reset(m_vi)) >= VI_SUCCESS; }
    bool Disable() override { return (m_status = dorvex_Disable(m_vi)) >= VI_SUCCESS; }
    bool ReadingRate() override
    {
        return (m_status = dorvex_ReadingRate(m_vi, DORVEX_VAL_READING_RATE_FAST)) >= VI_SUCCESS;
    }
    bool ErrorQuery(long& code) override
    {
        ViInt32 got = -1;
        ViChar message[256] = "";
        m_status = dorvex_error_query(m_vi, &got, message);
        code = got;
        return m_status >= VI_SUCCESS;
    }
    bool WriteDirect(const std::string& line) override
    {
        std::string bytes = line;
        ViInt64 written = 0;
        m_status = dorvex_viWrite(m_vi, static_cast<ViInt64>(bytes.size()), reinterpret_cast<ViByte*>(bytes.data()),
                                  &written);
        return m_status >= VI_SUCCESS && written == static_cast<ViInt64>(bytes.size());
    }
    bool ReadDirect(std::string& reply) override
    {
        ViByte buffer[4096];
        ViInt64 count = 0;
        m_status = dorvex_viRead(m_vi, static_cast<ViInt32>(sizeof buffer), buffer, &count);
        const std::size_t got = m_status >= VI_SUCCESS ? static_cast<std::size_t>(count) : 0;
        reply.assign(reinterpret_cast<const char*>(buffer), got);
        return m_status >= VI_SUCCESS;
    }
    bool ReadDirectPart(long count, std::string& reply) override
    {
        std::vector<ViByte> buffer(static_cast<std::size_t>(count) + 1);
        ViInt64 got = 0;
        m_status = dorvex_viRead(m_vi, static_cast<ViInt32>(count), buffer.data(), &got);
        reply.assign(reinterpret_cast<const char*>(buffer.data()),
                     m_status >= VI_SUCCESS ? static_cast<std::size_t>(got) : 0);
        return m_status >= VI_SUCCESS;
    }
    std::vector<DirectWay> DirectWays() override
    {
        return {{"viWrite", [this](const std::string& line) { return WriteDirect(line); },
                 [this](std::string& reply) { return ReadDirect(reply); }}};
    }
    IMessage* Io() override { return nullptr; }
    std::string Error() override { return GetRecordedError(m_vi).text; }
    long Status() const override { return m_status; }
    IDorvexSystem* System() override { return nullptr; }
    ~CReader() override
    {
        if (m_vi != VI_NULL)
            dorvex_close(m_vi);
    }

private:
    std::string m_resource;
    ViSession m_vi = VI_NULL;
    ViStatus m_status = VI_SUCCESS;
};

struct Way {
    const char* name; // short, for the test's name
    std::function<std::unique_ptr<Reader>()> make;
};

inline const Way kWays[] = {
    {"Com", [] { return std::unique_ptr<Reader>(std::make_unique<ComReader>()); }},
    {"C", [] { return std::unique_ptr<Reader>(std::make_unique<CReader>()); }},
};
