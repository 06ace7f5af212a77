#pragma once
// The two ways a program meets the meter: the coclass created through the COM runtime, and a session of the C
// functions. Each reads, resets, asks for the meter's error, writes a line past the driver, and tells the text and
// status of its last failure. The driver class is the real one, with an I/O time-out short enough for a quick suite.

#include "c_api/include/dorvex.h"
#include "com/identity/DorvexIds.h"
#include "fakes/dorvexclass/CApiFixture.h"
#include "fakes/dorvexclass/DorvexClassObject.h"
#include "fakes/driver/ErrorInfoProbe.h"

#include <comlib/comlib.h>
#include <sys/resource.h>
#include <ivi/dmm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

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

class Reader {
public:
    virtual ~Reader() = default;
    virtual bool Open(const std::string& resource) = 0;
    virtual bool Read(double& value) = 0; // success
    virtual bool Reset() = 0;
    virtual bool ErrorQuery(long& code) = 0;
    // Writes `line` straight to the meter, past the driver's own queries.
    virtual bool WriteDirect(const std::string& line) = 0;
    virtual std::string Error() = 0; // the text of the last failure
    virtual long Status() const = 0; // the status of the last call
    virtual IDorvexSystem* System() = 0;
};

class ComReader : public Reader {
public:
    bool Open(const std::string& resource) override
    {
        // Created as a client creates it, through the COM runtime's class table.
        if (FAILED(CoCreateInstance(CLSID_Dorvex, nullptr, CLSCTX_INPROC_SERVER, uuidof<IIviDriver>(),
                                    reinterpret_cast<void**>(&m_driver))))
            return false;
        const CComBSTR name(resource.c_str());
        const CComBSTR options("QueryInstrStatus=false");
        return SUCCEEDED(m_driver->Initialize(name, VARIANT_FALSE, VARIANT_FALSE, options)) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IIviDmmMeasurement>(),
                                                  reinterpret_cast<void**>(&m_measurement))) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IIviDriverUtility>(), reinterpret_cast<void**>(&m_utility))) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IDorvexSystem>(), reinterpret_cast<void**>(&m_system)));
    }
    bool Read(double& value) override { return SUCCEEDED(m_hr = m_measurement->Read(kTimeoutMs, &value)); }
    bool Reset() override { return SUCCEEDED(m_hr = m_utility->Reset()); }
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
    std::string Error() override { return ErrorInfoProbe::Take().description; }
    long Status() const override { return m_hr; }
    IDorvexSystem* System() override { return m_system; }
    ~ComReader() override
    {
        if (m_driver)
            m_driver->Close();
    }

private:
    CComPtr<IIviDriver> m_driver;
    CComPtr<IIviDmmMeasurement> m_measurement;
    CComPtr<IIviDriverUtility> m_utility;
    CComPtr<IDorvexSystem> m_system;
    HRESULT m_hr = S_OK;
};

class CReader : public Reader {
public:
    bool Open(const std::string& resource) override
    {
        m_resource = resource;
        return dorvex_InitWithOptions(m_resource.data(), VI_FALSE, VI_FALSE, "QueryInstrStatus=false", &m_vi) ==
               VI_SUCCESS;
    }
    bool Read(double& value) override { return (m_status = dorvex_Read(m_vi, kTimeoutMs, &value)) >= VI_SUCCESS; }
    bool Reset() override { return (m_status = dorvex_reset(m_vi)) >= VI_SUCCESS; }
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
