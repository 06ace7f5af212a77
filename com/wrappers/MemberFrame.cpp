#include "com/wrappers/MemberFrame.h"

#include "core/errors/HResultException.h"

#include <exception>
#include <new>

HRESULT CurrentExceptionResult() noexcept
{
    try {
        throw;
    } catch (const CHResultException& e) {
        return FAILED(e.Error()) ? e.Error() : E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
