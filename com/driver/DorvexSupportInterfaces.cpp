// The support interfaces of the coclass: ISupportErrorInfo (every interface of its table reports through error
// information; IUnknown and ISupportErrorInfo itself do not) and IProvideClassInfo.

#include "com/driver/Dorvex.h"
#include "com/driver/DorvexClassInfo.h"

namespace {

#define DORVEX_IID_ENTRY(itf) &IID_##itf,
const IID* const kErrorInfoInterfaces[] = {&IID_IProvideClassInfo, &IID_IProvideClassInfo2,
                                           DORVEX_COCLASS_INTERFACES(DORVEX_IID_ENTRY)};
#undef DORVEX_IID_ENTRY

static_assert(std::size(kErrorInfoInterfaces) == 28);

} // namespace

HRESULT Dorvex::InterfaceSupportsErrorInfo(REFIID riid)
{
    for (const IID* iid : kErrorInfoInterfaces) {
        if (IsEqualIID(*iid, riid))
            return S_OK;
    }
    return S_FALSE;
}

HRESULT Dorvex::GetClassInfo(ITypeInfo** ppTI)
{
    return LoadDorvexClassInfo(ppTI);
}
