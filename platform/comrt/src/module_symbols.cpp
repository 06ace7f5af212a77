/*
 * Looks a name up with dlsym, then compares link maps, so that a symbol found in a dependency of
 * the handle's module counts as missing.
 */
#include "module_symbols.h"

#include <dlfcn.h>
#include <link.h>

void* ComRtOwnSymbol(void* handle, const char* name)
{
    void* sym = ::dlsym(handle, name);
    if (!sym)
        return nullptr;
    struct link_map* own = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 || !own)
        return nullptr;
    Dl_info info{};
    struct link_map* found = nullptr;
    if (!::dladdr1(sym, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) || found != own)
        return nullptr;
    return sym;
}
