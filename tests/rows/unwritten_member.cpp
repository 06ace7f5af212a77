// A shared library whose wrapper reaches an Own operation that nobody wrote: must not link.
#include "com/interfaces/DorvexInterfaces.h"

// The operations of IDorvexSystem as the driver class declares them, none written.
#define DORVEX_FIXTURE_OPERATION(I, member, kind, implementation, data, ...)                                           \
    HRESULT I##_##member(DORVEX_PARAM_DECLS(__VA_ARGS__));
struct Fixture {
    DORVEX_MEMBERS_IDorvexSystem(DORVEX_FIXTURE_OPERATION, IDorvexSystem)
};

extern "C" __attribute__((visibility("default"))) HRESULT FixtureSerialNumber(Fixture* fixture, BSTR* val)
{
    return fixture->IDorvexSystem_get_SerialNumber(val);
}
