#pragma once
// The driver test double with the two inherent interfaces through which the core calls itself
// back: IIviDriverUtility (Initialize's reset) and IIviDriverOperation (ApplyInitialSettings).
// Their members behave as the interface wrappers do: object lock, call context, the
// initialised check, then the core's operation. Every such call is logged in `nested`.

#include "fakes/driver/FakeDriver.h"

#include <ivi/driver.h>

#include <functional>
#include <string>
#include <vector>

class CInitTestDriver;

// The wrapper side of a nested call.
class CNestedCalls {
public:
    std::vector<std::string> nested;

protected:
    HRESULT Nested(CInitTestDriver& driver, const CCallContext& context, const std::function<HRESULT()>& call);
};

class CUtilityFacade : public IIviDriverUtility {
public:
    HRESULT Reset() override;
    HRESULT ResetWithDefaults() override;
    HRESULT Disable() override;
    HRESULT SelfTest(LONG* result, BSTR* message) override;
    HRESULT ErrorQuery(LONG* code, BSTR* message) override;
    HRESULT LockObject() override;
    HRESULT UnlockObject() override;

private:
    CInitTestDriver& Driver();
};

class COperationFacade : public IIviDriverOperation {
public:
    HRESULT get_LogicalName(BSTR* val) override;
    HRESULT get_IoResourceDescriptor(BSTR* val) override;
    HRESULT get_Cache(VARIANT_BOOL* val) override;
    HRESULT put_Cache(VARIANT_BOOL val) override;
    HRESULT get_InterchangeCheck(VARIANT_BOOL* val) override;
    HRESULT put_InterchangeCheck(VARIANT_BOOL val) override;
    HRESULT get_QueryInstrumentStatus(VARIANT_BOOL* val) override;
    HRESULT put_QueryInstrumentStatus(VARIANT_BOOL val) override;
    HRESULT get_RangeCheck(VARIANT_BOOL* val) override;
    HRESULT put_RangeCheck(VARIANT_BOOL val) override;
    HRESULT get_RecordCoercions(VARIANT_BOOL* val) override;
    HRESULT put_RecordCoercions(VARIANT_BOOL val) override;
    HRESULT get_Simulate(VARIANT_BOOL* val) override;
    HRESULT put_Simulate(VARIANT_BOOL val) override;
    HRESULT get_DriverSetup(BSTR* val) override;
    HRESULT InvalidateAllAttributes() override;
    HRESULT ClearInterchangeWarnings() override;
    HRESULT GetNextInterchangeWarning(BSTR* val) override;
    HRESULT ResetInterchangeCheck() override;
    HRESULT GetNextCoercionRecord(BSTR* val) override;

private:
    CInitTestDriver& Driver();
};

class CInitTestDriver : public CFakeDriver, public CNestedCalls, public CUtilityFacade, public COperationFacade {
public:
    BEGIN_COM_MAP(CInitTestDriver)
    COM_INTERFACE_ENTRY(IIviDriverUtility)
    COM_INTERFACE_ENTRY(IIviDriverOperation)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // The core's operation behind a nested call; the facade names hide them otherwise.
    CDriver& Core() { return *this; }

    using CNestedCalls::Nested;

    // As the driver class's initial state does, leaves a confirmed value in the cache.
    HRESULT InitializeState() override
    {
        GetCacheEntry<LONG>("IDorvex.PrimaryFunction")->Store(1);
        return CFakeDriver::InitializeState();
    }
};
