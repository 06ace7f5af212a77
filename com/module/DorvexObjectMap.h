#pragma once
// The object map of the library: one entry, the coclass Dorvex, with its class factory, made on the first request
// and kept until the library unloads. The factory creates a plain driver object, or an aggregated one inside an
// outer object.

#include <comrt/com.h>

class CDorvexObjectMap {
public:
    CDorvexObjectMap() noexcept = default;
    CDorvexObjectMap(const CDorvexObjectMap&) = delete;
    CDorvexObjectMap& operator=(const CDorvexObjectMap&) = delete;

    // The requested interface of the coclass's class factory; CLASS_E_CLASSNOTAVAILABLE for any other CLSID.
    // The caller holds the module's lock.
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept;
    // Drops the module's own reference to the factory.
    void Term() noexcept;

private:
    IUnknown* m_factory = nullptr; // the module's cached reference
};
