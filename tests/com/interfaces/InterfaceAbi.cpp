// Prints the binary shape of the driver's own interfaces and enumerations as the headers it is compiled with declare
// them: every interface's IID, base and size, every member's vtable slot and signature, every enumerator's value and
// every enumeration's GUID. Built once against the driver's own headers and once against the public ones a client
// compiles with; the two outputs must be the same (test public_headers_abi).
#include "com/interfaces/DorvexEnumLists.h" // first: the lists, which the public enumerations do not bring

#include "com/identity/DorvexIds.h"
#include "com/interfaces/DorvexInterfaces.h"
#include "com/interfaces/DorvexLibrary.h"
#include "com/interfaces/DorvexMembers.h"

#include <cxxabi.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace {

std::string Demangled(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type.name();
    std::free(name);
    return text;
}

// The vtable slot a pointer to a virtual member names (Itanium C++ ABI: the slot's byte offset plus one).
template <class MemberPointer>
long SlotOf(MemberPointer member)
{
    static_assert(sizeof member == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    if ((words[0] & 1) == 0)
        return -1; // not virtual
    return static_cast<long>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

void PrintGuid(const char* name, const GUID& guid)
{
    std::printf("%s %s\n", name, GuidToString(guid).c_str());
}

} // namespace

int main()
{
    // clang-format off
#define ABI_MEMBER(I, member, ...)                                                                                     \
    std::printf("  %ld %s %s\n", SlotOf(&I::member), #member, Demangled(typeid(&I::member)).c_str());
#define ABI_INTERFACE(I, Base, ...)                                                                                    \
    std::printf("%s : %s%s, %zu bytes\n", #I, #Base, std::is_base_of_v<Base, I> ? "" : " (not derived)", sizeof(I));   \
    PrintGuid("  iid", I::iid);                                                                                        \
    PrintGuid("  IID_" #I, IID_##I);                                                                                   \
    DORVEX_MEMBERS_##I(ABI_MEMBER, I)
    DORVEX_OWN_INTERFACES(ABI_INTERFACE)
#define ABI_ENUMERATOR(member, value) std::printf("  %s = %ld\n", #member, static_cast<long>(member));
#define ABI_ENUMERATION(E)                                                                                             \
    std::printf("%s, %zu bytes\n", #E, sizeof(E));                                                                     \
    PrintGuid("  guid", GUID_##E);                                                                                     \
    DORVEX_ENUM_##E(ABI_ENUMERATOR)
    DORVEX_ENUMERATIONS(ABI_ENUMERATION)
    // clang-format on
    std::printf("DorvexErrorCodesEnum %ld %ld\n", static_cast<long>(E_DORVEX_IO_GENERAL),
                static_cast<long>(S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT));
    PrintGuid("GUID_DorvexErrorCodesEnum", GUID_DorvexErrorCodesEnum);
    PrintGuid("CLSID_Dorvex", CLSID_Dorvex);
    PrintGuid("LIBID_DorvexLib", LIBID_DorvexLib);
    return 0;
}
