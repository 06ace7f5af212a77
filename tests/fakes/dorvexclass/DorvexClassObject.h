#pragma once
// Makes CoCreateInstance of the Dorvex coclass, and so dorvex_init, work in a test process: a class object for
// CLSID_Dorvex in the run-time class table, which comrt asks before the registry. It creates objects of class T
// (Dorvex, or a probe derived from it) and counts them, so tests can see that an object was destroyed.
// Creation through the library's own registration would replace this one place.
//
//     DorvexClassRegistration<> registration;          // until the end of the scope
//     ViSession vi; dorvex_InitWithOptions(..., &vi);
//     EXPECT_EQ(DorvexObjects::Live(), 1);

#include "com/driver/Dorvex.h"
#include "com/identity/DorvexIds.h"

#include <comlib/comlib.h>

#include <atomic>

// Objects of every registration: created so far and still alive.
struct DorvexObjects {
    static inline std::atomic<int> created{0};
    static inline std::atomic<int> live{0};
    static int Live() { return live.load(); }
    static int Created() { return created.load(); }
};

template <class T>
class CountedDorvex : public T {
public:
    CountedDorvex()
    {
        ++DorvexObjects::created;
        ++DorvexObjects::live;
    }
    ~CountedDorvex() override { --DorvexObjects::live; }
};

// Registers the class object on construction and revokes it on destruction. The temporary registry that names the
// coclass's ProgID is set up first, so error information finds its source.
class ClassObjectRegistration {
public:
    using Creator = HRESULT (*)(REFIID riid, void** ppv);
    explicit ClassObjectRegistration(Creator creator);
    ~ClassObjectRegistration();
    ClassObjectRegistration(const ClassObjectRegistration&) = delete;
    ClassObjectRegistration& operator=(const ClassObjectRegistration&) = delete;

private:
    class Factory;
    Factory* m_factory;
    DWORD m_cookie = 0;
};

template <class T = Dorvex>
class DorvexClassRegistration : public ClassObjectRegistration {
public:
    DorvexClassRegistration() : ClassObjectRegistration(&Create) {}

private:
    static HRESULT Create(REFIID riid, void** ppv)
    {
        CComObject<CountedDorvex<T>>* object = nullptr;
        HRESULT hr = CComObject<CountedDorvex<T>>::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        object->AddRef();
        hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
};
