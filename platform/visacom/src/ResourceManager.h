// The global resource manager: parses the resource name and opens a message session over the matching transport.
#pragma once

#include <visacom/VisaCom.h>

#include <comlib/comlib.h>

class CVisaResourceManager : public CComObjectRootEx<CComMultiThreadModel>,
                             public CComCoClass<CVisaResourceManager, &CLSID_ResourceManager>,
                             public IResourceManager,
                             public ISupportErrorInfoImpl<&IID_IResourceManager> {
public:
    DECLARE_NOT_AGGREGATABLE(CVisaResourceManager)
    BEGIN_COM_MAP(CVisaResourceManager)
    COM_INTERFACE_ENTRY(IResourceManager)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT Open(BSTR resourceName, AccessMode mode, LONG openTimeout, BSTR optionString, IVisaSession** vi) override;
};
