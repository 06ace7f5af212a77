/*
 * Drives the driver through its COM and C interfaces and hands back plain C++ data, a status or
 * readable failure text. Both bulk readers work in the same order: send a query through
 * IDorvexSystem, fetch the reply from that same object, then decode it. The block is decoded
 * inside the array the driver returned, while the list is narrowed into the caller's string and
 * goes through the parser the baselines use.
 */
#include "bench/DriverClient.h"

#include "bench/InstrumentData.h"
#include "com/identity/DorvexIds.h"

#include <comlib/comlib.h>
#include <comrt/inproc.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

// failure is written only when a step fails. When creation succeeds but Initialize does not, dmm
// still holds the object, so the caller has to deal with it on both outcomes.
HRESULT OpenDriver(const std::string& resource, const char* options, CComPtr<IIviDmm>& dmm, std::string& failure)
{
    HRESULT hr = Dorvex::CreateInstance(&dmm);
    if (SUCCEEDED(hr)) {
        const CComBSTR name(resource.c_str());
        const CComBSTR optionText(options);
        hr = dmm->Initialize(name, VARIANT_FALSE, VARIANT_FALSE, optionText);
    }
    if (FAILED(hr)) {
        CComPtr<IErrorInfo> info;
        CComBSTR description;
        // GetErrorInfo takes the thread's error object and clears it, so it is asked once, right
        // after the failing call. Any result but S_OK leaves description null.
        if (GetErrorInfo(0, &info) == S_OK)
            info->GetDescription(&description);
        char text[64];
        std::snprintf(text, sizeof text, "0x%08X ", static_cast<unsigned>(hr));
        failure = text + NarrowFromBstr(description);
    }
    return hr;
}

bool CoclassCreatable()
{
    // The static runs the lambda once, even with several threads calling, and a failed attempt is
    // remembered too. Nothing here undoes CoInitializeEx or revokes the cookie, so the class
    // object stays registered after the return.
    static const bool registered = [] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CComPtr<IUnknown> factory;
        DWORD cookie = 0;
        return SUCCEEDED(DllGetClassObject(CLSID_Dorvex, IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
               SUCCEEDED(
                   CoRegisterClassObject(CLSID_Dorvex, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    }();
    return registered;
}

std::string ErrorText(ViSession vi, ViStatus status)
{
    ViChar text[512] = "";
    // dorvex_GetError gets a copy, so the number printed is the caller's status whatever the call
    // stores in code.
    ViStatus code = status;
    dorvex_GetError(vi, &code, sizeof text, text);
    return std::to_string(status) + " " + text;
}

// The caller owns the array at *data, even after a false return: a reply with a bad header is left
// there to be destroyed.
bool ReadBlockThroughSystem(IDorvexSystem* system, SAFEARRAY** data, std::size_t& dataOffset)
{
    *data = nullptr;
    static const CComBSTR command("BLOCK?\n");
    if (FAILED(system->WriteString(command)) || FAILED(system->ReadBytes(data)) || *data == nullptr)
        return false;
    char* bytes = static_cast<char*>((*data)->pvData);
    const std::size_t size = (*data)->rgsabound[0].cElements;
    if (size < 3 || bytes[0] != '#' || bytes[1] < '1' || bytes[1] > '9')
        return false;
    const std::size_t digits = static_cast<std::size_t>(bytes[1] - '0');
    std::size_t length = 0;
    // For "#216", 16 data bytes and a line feed, digits is 2, length is 16 and size must be 2 + 2
    // + 16 + 1 = 21; dataOffset becomes 4. Testing size first keeps from_chars inside the array.
    if (size < 2 + digits || std::from_chars(bytes + 2, bytes + 2 + digits, length).ec != std::errc{} ||
        size != 2 + digits + length + 1)
        return false;
    dataOffset = 2 + digits;
    for (char* p = bytes + dataOffset; p < bytes + dataOffset + length; p += sizeof(std::uint64_t)) {
        std::uint64_t value;
        // The header length sets the offset, 4 in that example, so a double need not be aligned;
        // memcpy makes the access valid.
        std::memcpy(&value, p, sizeof value);
        value = __builtin_bswap64(value);
        std::memcpy(p, &value, sizeof value);
    }
    return true;
}

// True means that both transfers succeeded, not that the whole list parsed: values ends at the
// first item that is no number, so its size is the caller's check.
bool ReadListThroughSystem(IDorvexSystem* system, std::string& text, std::vector<double>& values)
{
    static const CComBSTR command("LIST?\n");
    CComBSTR reply;
    if (FAILED(system->WriteString(command)) || FAILED(system->ReadString(&reply)))
        return false;
    // Every character of an instrument's reply is one byte wide.
    const OLECHAR* from = reply.m_str;
    const std::size_t length = reply.Length();
    text.resize(length);
    char* to = text.data();
    for (std::size_t i = 0; i < length; ++i)
        to[i] = static_cast<char>(from[i]);
    values = ParseWithFromChars(text);
    return true;
}
