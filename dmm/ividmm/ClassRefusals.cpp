#include "dmm/ividmm/ClassRefusals.h"

#include <string>

HRESULT RefuseClassMethod(Dorvex& driver, const char* method)
{
    return driver.GetErrorReporter()->ReportMethodNotSupported(method, std::string());
}

HRESULT RefuseClassProperty(Dorvex& driver, const char* property, const char* explanation)
{
    return driver.GetErrorReporter()->ReportPropertyNotSupported(property, explanation);
}
