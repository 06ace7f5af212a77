#pragma once
// Opening the IVI Configuration Store and finding a driver session or the
// driver's software module in it. Store errors never escape as exceptions.

#include <comlib/comlib.h>
#include <comrt/com.h>
#include <iviconfig/interfaces.h>

#include <string>

// Creates the store object by its class identifier and loads the process-default
// file, or the master file when there is no process default. Any store already
// in *store is released first. A store that cannot be created gives E_POINTER
// and a null *store; a load failure gives the store's HRESULT with *store set.
// A store that cannot be opened is no error of the caller (Initialize goes on
// without it), so the store's error information is taken off the thread; its
// description goes to *problem when asked for.
HRESULT OpenConfigStore(IIviConfigStore** store, std::string* problem = nullptr);

// The driver session of that name, or S_OK with a null *session when the store
// has none. E_INVALIDARG for a null store, name or out pointer.
HRESULT FindDriverSession(IIviConfigStore* store, LPCOLESTR name, IIviDriverSession** session);

// The software module of that name, or null on any failure.
CComPtr<IIviSoftwareModule> FindSoftwareModule(IIviConfigStore* store, BSTR moduleName);

// Takes the store's error information off the thread after a failure that the
// driver treats as "not found" or "not there"; returns its description.
std::string DiscardStoreError();
