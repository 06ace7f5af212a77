// Where the store files are: the process default (environment) and the master file under the IVI root folder.
#pragma once

#include <string>

namespace iviconfig {

std::string ProcessDefaultLocation(); // $IVI_CONFIG_STORE, or empty
std::string MasterLocation();         // <IviStandardRootDir>/Data/IviConfigurationStore.xml, or empty

} // namespace iviconfig
