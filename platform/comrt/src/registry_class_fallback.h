// The class registry's part of CoGetClassObject: the class object of a class registered with an in-process server
// (InprocServer32), loading the server when needed. REGDB_E_CLASSNOTREG when the class is not registered.
// The default definition (weak) knows no classes; the registry support supplies the real one.
#pragma once

#include <comrt/unknown.h>

HRESULT ComRtGetRegisteredClassObject(const CLSID& rclsid, const IID& riid, void** ppv);
