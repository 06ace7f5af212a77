// COM views on a loaded store: each object keeps the store's data alive and points at its own part of it.
#pragma once

#include "StoreData.h"

#include <iviconfig/interfaces.h>

#include <memory>

namespace iviconfig {

using StorePtr = std::shared_ptr<const StoreData>;

HRESULT CreateDriverSessionObject(const StorePtr& store, const DriverSessionData& data, IIviDriverSession** out);
HRESULT CreateDriverSessionCollection(const StorePtr& store, IIviDriverSessionCollection** out);
HRESULT CreateSoftwareModuleCollection(const StorePtr& store, IIviSoftwareModuleCollection** out);
HRESULT CreateHardwareAssetCollection(const StorePtr& store, IIviHardwareAssetCollection** out);

} // namespace iviconfig
