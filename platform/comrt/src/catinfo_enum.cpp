/*
 * Hands out a fixed list of GUIDs through the COM enumerator protocol. The factory moves the list
 * into shared immutable storage, and clones share that storage while each keeps its own position.
 * A mutex in each enumerator guards the position, so one object can be used from several threads.
 */
#include "catinfo_enum.h"

#include "inproc_object.h"

#include <memory>
#include <mutex>
#include <new>

namespace {

class GuidEnumerator final : public ComRtObject<IEnumGUID> {
public:
    GuidEnumerator(std::shared_ptr<const std::vector<GUID>> guids, std::size_t pos)
        : guids_(std::move(guids)), pos_(pos)
    {}

    HRESULT Next(ULONG celt, GUID* rgelt, ULONG* pceltFetched) override
    {
        if (pceltFetched)
            *pceltFetched = 0;
        // The fetched count may be omitted only when one item is asked for, since S_OK or S_FALSE
        // then already tells whether it arrived.
        if (!rgelt || (celt != 1 && !pceltFetched))
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(mutex_);
        ULONG n = 0;
        while (n < celt && pos_ < guids_->size())
            rgelt[n++] = (*guids_)[pos_++];
        if (pceltFetched)
            *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t left = guids_->size() - pos_;
        // Clamped to the end: with 5 GUIDs and position 3, Skip(4) moves to 5 and returns S_FALSE.
        pos_ += std::min<std::size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumGUID** ppenum) override
    {
        if (!ppenum)
            return E_POINTER;
        // Keeps the position steady while it is copied; the clone continues from there.
        std::lock_guard<std::mutex> lock(mutex_);
        *ppenum = new (std::nothrow) GuidEnumerator(guids_, pos_);
        return *ppenum ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::shared_ptr<const std::vector<GUID>> guids_;
    std::mutex mutex_;
    std::size_t pos_;
};

} // namespace

HRESULT ComRtCreateGuidEnumerator(std::vector<GUID> guids, IEnumGUID** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    try {
        *out = new GuidEnumerator(std::make_shared<const std::vector<GUID>>(std::move(guids)), 0);
    } catch (const std::bad_alloc&) {
        // Turns the exception into an error code, with *out still null.
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
