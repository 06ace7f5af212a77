// The contents of one store file, as plain values. The COM objects of the store are views on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iviconfig {

enum class DataKind {
    String,
    Integer,
    Real,
    Boolean,
    Structure,
    Other
};

struct DataComponentData {
    std::u16string name;
    std::u16string type; // as written in the file
    DataKind kind = DataKind::Other;
    std::u16string stringValue;
    int32_t integerValue = 0;
    double realValue = 0.0;
    bool booleanValue = false;
    std::vector<DataComponentData> children; // Structure only
};

struct HardwareAssetData {
    std::u16string name;
    std::u16string ioResourceDescriptor;
};

struct VirtualRangeData {
    int32_t min = 0;
    int32_t max = 0;
    int32_t startingPhysicalIndex = 0;
};

struct VirtualNameData {
    std::u16string name;
    std::u16string mapTo;
    std::vector<VirtualRangeData> ranges;
};

struct QualifiedNameData {
    std::u16string name;
    std::u16string mapTo;
};

struct SoftwareModuleData {
    std::u16string name;
    std::vector<DataComponentData> dataComponents;
    std::vector<QualifiedNameData> qualifiedNames;
};

struct DriverSessionData {
    std::u16string name;
    std::u16string hardwareAsset;  // name of an asset of the store, or empty
    std::u16string softwareModule; // name of a module of the store, or empty
    bool cache = true;
    bool interchangeCheck = false;
    bool queryInstrStatus = false;
    bool rangeCheck = true;
    bool recordCoercions = false;
    bool simulate = false;
    std::u16string driverSetup;
    std::vector<DataComponentData> dataComponents;
    std::vector<VirtualNameData> virtualNames;
};

struct StoreData {
    std::vector<HardwareAssetData> hardwareAssets;
    std::vector<SoftwareModuleData> softwareModules;
    std::vector<DriverSessionData> driverSessions;

    const HardwareAssetData* FindHardwareAsset(const std::u16string& name) const;
    const SoftwareModuleData* FindSoftwareModule(const std::u16string& name) const;
    const DriverSessionData* FindDriverSession(const std::u16string& name) const;
};

} // namespace iviconfig
