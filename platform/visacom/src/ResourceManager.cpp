/*
 * Turns a resource name into a connected session in one call: the name is parsed, a session object
 * made, its transport connected and, if asked for, its exclusive lock taken. The caller's pointer
 * is nulled before the other arguments are looked at and set only after the last step, so a
 * failure on the way leaves it null.
 */
#include "ResourceManager.h"

#include "ErrorDescription.h"
#include "MessageSession.h"
#include "ResourceName.h"

HRESULT CVisaResourceManager::Open(BSTR resourceName, AccessMode mode, LONG openTimeout, BSTR, IVisaSession** vi)
{
    if (!vi)
        return VisaComNullPointer();
    *vi = nullptr;
    if (mode != NO_LOCK && mode != EXCLUSIVE_LOCK && mode != LOAD_CONFIG)
        return VisaComFail(VISA_E_INV_ACC_MODE, IID_IResourceManager,
                           "The open mode is NO_LOCK, EXCLUSIVE_LOCK or LOAD_CONFIG.");
    if (openTimeout < VISA_TMO_INFINITE)
        return VisaComFail(E_INVALIDARG, IID_IResourceManager, "The open time-out must not be below -1.");

    CVisaResource resource;
    std::string error;
    HRESULT hr = ParseVisaResourceName(NarrowFromBstr(resourceName), resource, error);
    if (FAILED(hr))
        return VisaComFail(hr, IID_IResourceManager, error);

    CComObject<CVisaMessageSession>* object = nullptr;
    hr = CComObject<CVisaMessageSession>::CreateInstance(&object);
    if (FAILED(hr))
        return VisaComFail(hr, IID_IResourceManager, "Out of memory for a VISA session.");
    // Holds the session from here on, so that each early return below lets go of it; Detach passes
    // that reference to the caller.
    CComPtr<IVisaSession> session(static_cast<IMessage*>(object));
    hr = object->Connect(resource, openTimeout);
    if (FAILED(hr))
        return hr; // the description is on the thread; the half-made session goes with `session`
    if (mode == EXCLUSIVE_LOCK) {
        CComBSTR key;
        // The lock gets the full openTimeout again, not what connecting left of it.
        hr = session->LockRsrc(EXCLUSIVE_LOCK, openTimeout, nullptr, &key);
        if (FAILED(hr)) {
            session->Close();
            return VisaComFail(hr, IID_IResourceManager, resource.canonical + " is locked by another session.");
        }
    }
    *vi = session.Detach();
    return S_OK;
}
