#pragma once
// The driver's identity record: filled once by the driver class's final
// construction and constant afterwards.

#include <comrt/com.h>

#include <string>

struct CDriverIdentity {
    std::string componentName; // software module name in the configuration store
    std::string identifier;
    std::string vendor;
    std::string description;
    std::string revision;
    std::string groupCapabilities;
    std::string supportedInstrumentModels;
    std::string defaultModel;
    LONG specificationMinorVersion = 0;
    LONG specificationMajorVersion = 0;
    bool interchangeCheckSupported = false;
    LONG selfTestTimeout = 30000; // milliseconds
    LONG disableTimeout = 30000;
    LONG resetTimeout = 30000;
    LONG coercionRecordLimit = 0;
    // The query the instrument answers in order, once all before it is done, and its reply: the
    // session sends it to prove itself in step after a failed read. Empty: the instrument has none.
    std::string inStepQuery;
    std::string inStepReply;
    // The reset, with the query behind it that answers once the reset is done.
    std::string resetCommand = "*RST;*OPC?";
};
