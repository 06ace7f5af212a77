// What the open VISA session says about its resource.
#include "io/visacom/VisaComSession.h"

#include <comlib/comlib.h>

#include "contracts/IErrorReporter.h"
#include "io/visacom/VisaCodeTables.h"

// Shared body of the four text getters below, which pass the IVisaSession member to call. The
// string is narrowed into out on success; on failure out keeps its old content.
HRESULT CVisaComSession::ReadTextProperty(HRESULT (IVisaSession::*getter)(BSTR*), std::string& out)
{
    if (!m_visaSession) {
        return NotOpen();
    }
    BSTR text = nullptr;
    HRESULT hr = (m_visaSession.p->*getter)(&text);
    if (SUCCEEDED(hr)) {
        out = NarrowFromOleStr(text);
    }
    // The getter hands over ownership of the BSTR, so it is freed here on both paths.
    // SysFreeString accepts null, which covers a getter that failed without setting it.
    SysFreeString(text);
    return hr;
}

HRESULT CVisaComSession::GetResourceName(std::string& name)
{
    return ReadTextProperty(&IVisaSession::get_ResourceName, name);
}

HRESULT CVisaComSession::GetInterfaceName(std::string& name)
{
    return ReadTextProperty(&IVisaSession::get_HardwareInterfaceName, name);
}

HRESULT CVisaComSession::GetSessionType(std::string& type)
{
    return ReadTextProperty(&IVisaSession::get_SessionType, type);
}

HRESULT CVisaComSession::GetManufacturerName(std::string& name)
{
    return ReadTextProperty(&IVisaSession::get_ResourceManufacturerName, name);
}

HRESULT CVisaComSession::GetInterfaceType(LONG* type)
{
    if (type == nullptr) {
        return ReportNull("GetInterfaceType", "peType");
    }
    if (!m_visaSession) {
        return NotOpen();
    }
    SHORT visaType = 0;
    HRESULT hr = m_visaSession->get_HardwareInterfaceType(&visaType);
    // A VISA type without an entry in the table becomes kVisaInterfaceOther instead of an error.
    // When the getter fails, the caller's value is left alone.
    if (SUCCEEDED(hr)) {
        *type = kVisaInterfaceTypes.ToCode(visaType).value_or(kVisaInterfaceOther);
    }
    return hr;
}

HRESULT CVisaComSession::GetInterfaceNumber(USHORT* number)
{
    if (number == nullptr) {
        return ReportNull("GetInterfaceNumber", "pusNumber");
    }
    // The getter is declared with a signed SHORT, but the number is unsigned. The cast keeps the
    // bits, so 0xFFFF arrives as 65535 and not as -1.
    return m_visaSession ? m_visaSession->get_HardwareInterfaceNumber(reinterpret_cast<SHORT*>(number)) : NotOpen();
}

HRESULT CVisaComSession::GetManufacturerId(USHORT* id)
{
    if (id == nullptr) {
        return ReportNull("GetManufacturerId", "pusId");
    }
    // Same reinterpretation as for the interface number: an ID of 0x8000 or above would read as
    // negative through SHORT.
    return m_visaSession ? m_visaSession->get_ResourceManufacturerID(reinterpret_cast<SHORT*>(id)) : NotOpen();
}
