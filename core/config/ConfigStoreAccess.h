#pragma once
// Opening the IVI Configuration Store and finding a driver session or the
// driver's software module in it. Store errors never escape as exceptions.

#include <comlib/comlib.h>
#include <comrt/com.h>
#include <iviconfig/interfaces.h>

// Creates the store object by its class identifier and loads the process-default
// file, or the master file when there is no process default. Any store already
// in *store is released first. A store that cannot be created gives E_POINTER
// and a null *store; a load failure gives the store's HRESULT with *store set.
HRESULT OpenConfigStore(IIviConfigStore** store);

// The driver session of that name, or S_OK with a null *session when the store
// has none. E_INVALIDARG for a null store, name or out pointer.
HRESULT FindDriverSession(IIviConfigStore* store, LPCOLESTR name, IIviDriverSession** session);

// The software module of that name, or null on any failure.
CComPtr<IIviSoftwareModule> FindSoftwareModule(IIviConfigStore* store, BSTR moduleName);
