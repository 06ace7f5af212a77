// The support interfaces of the coclass: ISupportErrorInfo (every interface of its table reports through error
// information; IUnknown and ISupportErrorInfo itself do not) and IProvideClassInfo.

#include "com/driver/Dorvex.h"
#include "com/driver/DorvexClassInfo.h"

HRESULT Dorvex::InterfaceSupportsErrorInfo(REFIID riid)
{
    if (IsEqualIID(riid, IID_IProvideClassInfo) || IsEqualIID(riid, IID_IProvideClassInfo2))
        return S_OK;
    for (const InterfaceTable* table : dorvex_members::kCoclassTables) {
        if (IsEqualIID(table->id->iid, riid))
            return S_OK;
    }
    return S_FALSE;
}

HRESULT Dorvex::GetClassInfo(ITypeInfo** ppTI)
{
    return LoadDorvexClassInfo(ppTI);
}
