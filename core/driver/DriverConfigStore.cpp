// Settings that come from the IVI Configuration Store.

#include "core/driver/Driver.h"

bool CDriver::GetInitialSettingBool(const std::string& name, bool& value)
{
    return false;
}

bool CDriver::GetInitialSettingDouble(const std::string& name, double& value)
{
    return false;
}

bool CDriver::GetInitialSettingLong(const std::string& name, LONG& value)
{
    return false;
}

bool CDriver::GetInitialSettingString(const std::string& name, std::string& value)
{
    return false;
}

bool CDriver::GetInitialSetting(const std::string& name, VARIANT* value)
{
    return false;
}

std::string CDriver::GetPhysicalName(const std::string& virtualName)
{
    return virtualName;
}

std::string CDriver::GetVirtualName(const std::string& physicalName)
{
    return physicalName;
}

std::string CDriver::ResolveQualifiedName(const std::string& first, const std::string& second)
{
    return second;
}
